/*
 * Tests CupsPrinterControl, a set of Windows-style printer entry points answered from a CUPS
 * scheduler. It runs against a test scheduler whose queues here are sink, the default, and 前台.
 * Each entry takes a handle from CWin32Prn_CPP_CONSTRUCTOR and returns a printer_code value. Text
 * goes back into caller-sized buffers that keep their length, are zero-terminated and are left as
 * they were on failure, while record vectors may grow to fit. Settings are read and written as the
 * printer defaults of whichever queue is the default, the scheduler's refusals become the extended
 * error, and entries with no scheduler counterpart answer err_not_implemented.
 */
#include "tollmere/system/printer_control.h"

#include <cups/cups.h>
#include <gmock/gmock.h>

#include <cstdlib>

#include "testing/cups_scheduler.h"
#include "testing/plain/scoped_env.h"
#include "tollmere/printing/cups_client.h"

namespace tollmere {
namespace {

using namespace printer_code;

// Turns a u8 literal into a std::string so it can be passed to lpadmin as plain bytes.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class PrinterControlTest : public testing_support::FrontDeskSchedulerTest {
protected:
    // When the base fixture cannot start a scheduler the test is skipped; otherwise every test
    // starts with a fresh handle.
    void SetUp() override {
        FrontDeskSchedulerTest::SetUp();
        if (IsSkipped()) return;
        hdl = lib.CWin32Prn_CPP_CONSTRUCTOR();
    }
    // What the caller's buffer holds after an entry wrote into it.
    static std::string text(const std::string& buffer) { return read_buffer(buffer); }

    CupsPrinterControl lib;
    std::uint32_t hdl = 0;
};

TEST_F(PrinterControlTest, ListsEveryPrinterFollowedBySemicolon) {
    std::string buffer(1050, ' ');
    EXPECT_EQ(lib.dwGetPrinterList(hdl, buffer), no_err);
    // The list is written into the caller's buffer, not assigned to it, so the buffer keeps its
    // 1050 bytes.
    EXPECT_EQ(buffer.size(), 1050u);
    // The scheduler's order (its names sorted byte-wise, ASCII case ignored).
    EXPECT_EQ(text(buffer), "前台;sink;");

    // A small buffer gets whole names only, and the library says it was too small.
    std::string small(8, ' ');
    // "前台;" and its terminator fit in eight bytes but "sink;" does not fit after them. Only whole
    // names are written, and the entry reports err_buffer_2small.
    EXPECT_EQ(lib.dwGetPrinterList(hdl, small), err_buffer_2small);
    EXPECT_EQ(text(small), "前台;");

    // A queue whose name holds the separator would be read as two printers: it is left out.
    cups_->add_null_queue("bar;x");
    // With "bar;x" added the list is unchanged, because that name would split into two at the
    // separator.
    EXPECT_EQ(lib.dwGetPrinterList(hdl, buffer), no_err);
    EXPECT_EQ(text(buffer), "前台;sink;");
}

// The port entry answers with the default queue's device URI, here file:/dev/null.
TEST_F(PrinterControlTest, DefaultPrinterNameDriverAndDeviceAsPort) {
    std::string name(255, ' '), driver(255, ' '), port(255, ' ');
    EXPECT_EQ(lib.dwGetDefaultPrinterName(hdl, name), no_err);
    EXPECT_EQ(lib.dwGetDefaultPrinterDriver(hdl, driver), no_err);
    EXPECT_EQ(lib.dwGetDefaultPrinterPort(hdl, port), no_err);
    EXPECT_EQ(text(name), "sink");
    EXPECT_EQ(text(driver), "Local Raw Printer");
    EXPECT_EQ(text(port), "file:/dev/null");

    // After the default moves to 前台, the Ex entry returns name, driver and port together. The port
    // is a socket URI on localhost whose port number is not fixed.
    EXPECT_EQ(lib.dwSetDefaultPrinter(hdl, std::string("前台")), no_err);
    std::string n(200, ' '), d(200, ' '), p(200, ' ');
    EXPECT_EQ(lib.dwGetDefaultPrinterEx(hdl, n, d, p), no_err);
    EXPECT_EQ(text(n), "前台");
    EXPECT_EQ(text(d), "Local Raw Printer");
    EXPECT_EQ(text(p).rfind("socket://127.0.0.1:", 0), 0u) << text(p);

    // An unknown queue gives err_prn_open, and an empty Text counts as a null argument.
    EXPECT_EQ(lib.dwSetDefaultPrinter(hdl, std::string("missing")), err_prn_open);
    EXPECT_EQ(lib.dwSetDefaultPrinter(hdl, Text()), err_null_pointer);
    // The Ex form accepts arbitrary driver and port strings and still makes sink the scheduler's
    // default.
    EXPECT_EQ(lib.dwSetDefaultPrinterEx(hdl, std::string("sink"), std::string("x"), std::string("y")), no_err);
    EXPECT_EQ(cups::default_printer(), "sink");
}

// quality starts at 7, so the -3 checked below must have been written by the entry. A queue with
// nothing set reads as orientation 1 and duplex 1.
TEST_F(PrinterControlTest, AFreshQueuePrintsPortraitAndOneSided) {
    std::int16_t orientation = 0, duplex = 0, quality = 7;
    EXPECT_EQ(lib.get_setting(PrinterSetting::Orientation, hdl, orientation), no_err);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(lib.get_setting(PrinterSetting::Duplex, hdl, duplex), no_err);
    EXPECT_EQ(duplex, 1);
    // One the scheduler does report is read as it stands.
    EXPECT_EQ(lib.get_setting(PrinterSetting::PrintQuality, hdl, quality), no_err);
    EXPECT_EQ(quality, -3);
}

// Rows run in order and each acts on the current default, sink. Each row sets a value, reads it
// back and checks the attribute the scheduler stored. Paper sizes carry over between rows: after
// A5 (148x210mm), a width of 800 in tenths of a millimetre gives custom_80x210mm. A length of 3000
// then gives 80x300mm, keeping the width set one row before.
TEST_F(PrinterControlTest, SettingsAreThePrinterDefaultsOfTheDefaultPrinter) {
    struct Case {
        PrinterSetting setting;
        std::int16_t value;
        const char* attribute;
        const char* stored;
    } cases[] = {
        {PrinterSetting::Orientation, 2, "orientation-requested-default", "landscape"},
        {PrinterSetting::PaperSize, 11, "media-default", "iso_a5_148x210mm"},
        {PrinterSetting::PaperWidth, 800, "media-default", "custom_80x210mm_80x210mm"},
        {PrinterSetting::PaperLength, 3000, "media-default", "custom_80x300mm_80x300mm"},
        {PrinterSetting::Scale, 80, "scaling-default", "80"},
        {PrinterSetting::Copies, 3, "copies-default", "3"},
        {PrinterSetting::DefaultSource, 4, "media-source-default", "manual"},
        {PrinterSetting::PrintQuality, -4, "print-quality-default", "high"},
        {PrinterSetting::Color, 2, "print-color-mode-default", "color"},
        {PrinterSetting::Duplex, 3, "sides-default", "two-sided-short-edge"},
        {PrinterSetting::YResolution, 600, "printer-resolution-default", "600dpi"},
        {PrinterSetting::Collate, 1, "multiple-document-handling-default", "separate-documents-collated-copies"},
    };
    for (const auto& c : cases) {
        // Labels failures with the name of the entry that sets this value.
        SCOPED_TRACE(entries_of(c.setting).set_entry);
        ASSERT_EQ(lib.set_setting(c.setting, hdl, c.value), no_err) << cups::last_message();
        std::int16_t back = 0;
        EXPECT_EQ(lib.get_setting(c.setting, hdl, back), no_err);
        EXPECT_EQ(back, c.value);
        // The attribute is read from the scheduler directly, not through the library, so the check
        // does not depend on get_setting.
        auto attrs = cups::printer_attributes("sink", {c.attribute});
        ASSERT_TRUE(attrs);
        EXPECT_EQ((*attrs)[c.attribute], c.stored);
    }
    // The other queue was not touched.
    std::int16_t copies = 0;
    // 前台 still reports one copy after sink was set to 3, so settings stay per queue.
    ASSERT_EQ(lib.dwSetDefaultPrinter(hdl, std::string("前台")), no_err);
    EXPECT_EQ(lib.get_setting(PrinterSetting::Copies, hdl, copies), no_err);
    EXPECT_EQ(copies, 1);
}

TEST_F(PrinterControlTest, ValuesWithoutAMeaningAreRefusedUnchanged) {
    struct Case {
        PrinterSetting setting;
        std::int16_t value;
    } cases[] = {
        {PrinterSetting::Orientation, 3}, {PrinterSetting::PaperSize, 999}, {PrinterSetting::PaperSize, 0},
        {PrinterSetting::Copies, 0},      {PrinterSetting::Scale, -5},      {PrinterSetting::Duplex, 9},
        {PrinterSetting::Color, 0},       {PrinterSetting::PaperWidth, 0},  {PrinterSetting::YResolution, -1},
        {PrinterSetting::DefaultSource, 99},
    };
    // Each value has no meaning for its setting and is refused with err_bad_argument.
    for (const auto& c : cases)
        EXPECT_EQ(lib.set_setting(c.setting, hdl, c.value), err_bad_argument) << entries_of(c.setting).set_entry;
    // Copies 0 was among the refused values, so reading 1 back shows the refusal stored nothing.
    std::int16_t copies = 0;
    EXPECT_EQ(lib.get_setting(PrinterSetting::Copies, hdl, copies), no_err);
    EXPECT_EQ(copies, 1);
}

TEST_F(PrinterControlTest, WithoutADefaultPrinterTheDefaultEntriesSaySo) {
    // Removing sink leaves no default printer. The default entries return err_no_def_prn and leave
    // the buffer and the output value untouched.
    cups_->lpadmin({"-x", "sink"});
    std::string buffer(255, ' ');
    EXPECT_EQ(lib.dwGetDefaultPrinterName(hdl, buffer), err_no_def_prn);
    EXPECT_EQ(buffer, std::string(255, ' '));
    EXPECT_EQ(lib.dwGetDefaultPrinterPort(hdl, buffer), err_no_def_prn);
    std::int16_t value = 7;
    EXPECT_EQ(lib.get_setting(PrinterSetting::Orientation, hdl, value), err_no_def_prn);
    EXPECT_EQ(value, 7);

    // No printer at all is an empty list, not a failure.
    cups_->lpadmin({"-x", utf8(u8"前台")});
    // With 前台 removed too there are no queues, and the list entry reports success with an empty
    // list.
    std::string list(1050, ' ');
    EXPECT_EQ(lib.dwGetPrinterList(hdl, list), no_err);
    EXPECT_EQ(text(list), "");
}

// A machine whose scheduler is not running: nothing to list, and the entries say so.
TEST(PrinterControlWithoutScheduler, ListsNothingAndReportsTheFailure) {
    // Both CUPS_SERVER and cupsSetServer point at a socket that does not exist. Listing fails with
    // err_prn_get and leaves the buffer untouched, and the extended error code is set.
    // cupsSetServer(nullptr) at the end restores the default server for later tests.
    testing_support::TempDir temp;
    const std::string nowhere = (temp / "no.sock").string();
    const testing_support::ScopedEnv no_scheduler("CUPS_SERVER", nowhere);
    cupsSetServer(nowhere.c_str());
    CupsPrinterControl lib;
    std::uint32_t hdl = lib.CWin32Prn_CPP_CONSTRUCTOR();
    std::string list(1050, ' ');
    EXPECT_EQ(lib.dwGetPrinterList(hdl, list), err_prn_get);
    EXPECT_EQ(list, std::string(1050, ' '));
    std::string name(255, ' ');
    EXPECT_EQ(lib.dwGetDefaultPrinterName(hdl, name), err_no_def_prn);
    EXPECT_NE(lib.dwGetExtendedErrorCode(hdl), 0);
    cupsSetServer(nullptr);
}

TEST_F(PrinterControlTest, PrintersAndConnectionsComeAndGo) {
    // A queue added with the file:/dev/null device gets the raw driver, which dwGetPrinterDriver
    // then reports.
    EXPECT_EQ(lib.dwAddPrinter(hdl, std::string(""), std::string("厨房"), std::string("file:/dev/null"),
                               std::string("any"), std::string("winprint")),
              no_err);
    EXPECT_TRUE(cups::printer_exists("厨房"));
    driver_info_2 di;
    di.pname = std::string(200, ' ');
    EXPECT_EQ(lib.dwGetPrinterDriver(hdl, std::string("厨房"), di), no_err);
    EXPECT_EQ(read_buffer(di.pname.value()), "Local Raw Printer");
    EXPECT_EQ(lib.dwDeletePrinter(hdl, std::string("厨房")), no_err);
    EXPECT_FALSE(cups::printer_exists("厨房"));
    // Deleting the same queue a second time fails with err_prn_open, because the queue is gone.
    EXPECT_EQ(lib.dwDeletePrinter(hdl, std::string("厨房")), err_prn_open);

    // Names and ports that could say more than a name and a port never reach the scheduler.
    EXPECT_EQ(lib.dwAddPrinter(hdl, Text(), std::string("a/b"), std::string("file:/dev/null"), Text(), Text()),
              err_bad_argument);
    // Like the slash in a/b above, a server name such as far and a port that is not a URI are each
    // refused with err_bad_argument.
    EXPECT_EQ(lib.dwAddPrinter(hdl, std::string("far"), std::string("x"), std::string("file:/dev/null"), Text(), Text()),
              err_bad_argument);
    EXPECT_EQ(lib.dwAddPrinter(hdl, Text(), std::string("x"), std::string("LPT1:"), Text(), Text()), err_bad_argument);

    // A connection becomes a queue named bar whose device is the IPP URI for that host on port
    // 631.
    EXPECT_EQ(lib.dwAddPrinterConnection(hdl, std::string("printhost"), std::string("bar")), no_err);
    auto attrs = cups::printer_attributes("bar", {"device-uri"});
    ASSERT_TRUE(attrs);
    EXPECT_EQ((*attrs)["device-uri"], "ipp://printhost:631/printers/bar");
    // Removing a connection needs the host it was made with. A wrong host, or a local queue such
    // as sink, gives err_del_prnconn, and a host containing / or ? is refused as a bad argument.
    EXPECT_EQ(lib.dwDeletePrinterConnection(hdl, std::string("otherhost"), std::string("bar")), err_del_prnconn);
    EXPECT_EQ(lib.dwDeletePrinterConnection(hdl, std::string("printhost"), std::string("bar")), no_err);
    EXPECT_FALSE(cups::printer_exists("bar"));
    EXPECT_EQ(lib.dwDeletePrinterConnection(hdl, std::string("printhost"), std::string("sink")), err_del_prnconn);
    EXPECT_EQ(lib.dwAddPrinterConnection(hdl, std::string("host/x?y"), std::string("bar")), err_bad_argument);
}

TEST_F(PrinterControlTest, TheSchedulersRefusalIsTheExtendedError) {
    // Before any failure the code is 0 and the message entry writes nothing into the buffer.
    EXPECT_EQ(lib.dwGetExtendedErrorCode(hdl), 0);
    std::string message(512, ' ');
    lib.dwGetExtendedErrorMessage(hdl, message);
    EXPECT_EQ(message, std::string(512, ' '));

    // The scheduler refuses an unknown device scheme. Its refusal becomes err_add_printer, a
    // positive extended code and a non-empty message inside the same 512 bytes.
    EXPECT_EQ(lib.dwAddPrinter(hdl, Text(), std::string("bad"), std::string("nosuchscheme://x"), Text(), Text()),
              err_add_printer);
    EXPECT_GT(lib.dwGetExtendedErrorCode(hdl), 0);
    lib.dwGetExtendedErrorMessage(hdl, message);
    EXPECT_FALSE(read_buffer(message).empty());
    EXPECT_EQ(message.size(), 512u);
}

TEST_F(PrinterControlTest, JobsOfAPrinterAreListedIntoTheCallersRecords) {
    // Holding the job indefinitely keeps it queued, so it is still there to be listed.
    const int held = cups::submit_job("sink", "账单", "text/plain", "x\n", {{"job-hold-until", "indefinite"}}).job;
    ASSERT_GT(held, 0) << cups::last_message();
    std::vector<job_info_1> jobs(3);
    // Each text field gets a 200-byte zero-filled buffer for the entry to write into.
    for (auto& j : jobs) j.pdocument = j.pstatus = j.pprintername = std::string(200, '\0');
    long count = -1;
    EXPECT_EQ(lib.dwEnumPrinterJobs(hdl, std::string("sink"), 3L, jobs, count), no_err);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(jobs[0].jobid, held);
    EXPECT_EQ(read_buffer(jobs[0].pdocument.value()), "账单");
    EXPECT_EQ(read_buffer(jobs[0].pprintername.value()), "sink");
    EXPECT_EQ(read_buffer(jobs[0].pstatus.value()), "pending-held");
    EXPECT_EQ(jobs[0].status, 0x0001);
    EXPECT_EQ(jobs[0].position, 1);
    EXPECT_GE(jobs[0].submitted.wyear, 2024);
    // Records past the returned count are left as they were.
    EXPECT_EQ(jobs[1].jobid, 0);

    // The array grows to the jobs there are, whatever maximum the host passes.
    std::vector<job_info_1> grown;
    // The vector is sized to the one job, not to the huge maximum. Asking for at most one when one
    // exists also leaves it at one record.
    EXPECT_EQ(lib.dwEnumPrinterJobs(hdl, std::string("sink"), 2147483647L, grown, count), no_err);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(read_buffer(grown[0].pdocument.value()), "账单");
    EXPECT_EQ(lib.dwEnumPrinterJobs(hdl, std::string("sink"), 1L, grown, count), no_err);
    EXPECT_EQ(grown.size(), 1u);

    // An unknown queue gives err_enum_jobs1, and a missing maximum is a bad argument.
    EXPECT_EQ(lib.dwEnumPrinterJobs(hdl, std::string("missing"), 3L, jobs, count), err_enum_jobs1);
    EXPECT_EQ(lib.dwEnumPrinterJobs(hdl, std::string("sink"), Nullable<long>(), jobs, count), err_bad_argument);
}

TEST_F(PrinterControlTest, InstalledDriversAreThoseOfTheQueues) {
    std::vector<driver_info_2> drivers(5);
    for (auto& d : drivers) d.pname = std::string(200, ' ');
    std::int16_t actual = -1;
    // Every queue uses the raw driver, so it is listed once and the later records keep their blank
    // buffers.
    EXPECT_EQ(lib.dwGetPrinterDrivers(hdl, drivers, 5L, actual), no_err);
    EXPECT_EQ(actual, 1);
    EXPECT_EQ(read_buffer(drivers[0].pname.value()), "Local Raw Printer");
    EXPECT_EQ(drivers[1].pname.value(), std::string(200, ' '));

    std::vector<driver_info_2> grown;
    // An empty vector grows to the one driver, whatever the maximum.
    EXPECT_EQ(lib.dwGetPrinterDrivers(hdl, grown, 2147483647L, actual), no_err);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(read_buffer(grown[0].pname.value()), "Local Raw Printer");
}

TEST_F(PrinterControlTest, UnknownHandlesAreRefused) {
    std::string buffer(50, ' ');
    // Handle 0 is never issued and the entry refuses it without writing. A destroyed handle is
    // refused too, and new handles are non-zero and distinct.
    EXPECT_EQ(lib.dwGetPrinterList(0, buffer), err_bad_argument);
    EXPECT_EQ(buffer, std::string(50, ' '));
    lib.CWin32Prn_CPP_DESTRUCTOR(hdl);
    EXPECT_EQ(lib.dwGetDefaultPrinterName(hdl, buffer), err_bad_argument);
    std::uint32_t a = lib.CWin32Prn_CPP_CONSTRUCTOR(), b = lib.CWin32Prn_CPP_CONSTRUCTOR();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
}

// Entries whose Windows meaning has no counterpart in the scheduler.
TEST(PrinterControlNotImplemented, AnswerTheNotImplementedCode) {
    // The results are taken as the array is built, in order. value and fonts must come back
    // unchanged, and PRP_GetDC returns 0.
    CupsPrinterControl lib;
    std::uint32_t hdl = lib.CWin32Prn_CPP_CONSTRUCTOR();
    std::int16_t value = 5;
    std::string fonts(1500, ' ');
    struct Case {
        const char* entry;
        long result;
    } cases[] = {
        {"dwGetTTOption", lib.get_setting(PrinterSetting::TTOption, hdl, value)},
        {"dwSetTTOption", lib.set_setting(PrinterSetting::TTOption, hdl, 1)},
        {"dwAddPrinterDriver", lib.dwAddPrinterDriver(hdl, Text(), std::string("d"), Text(), Text(), Text(), Text(), 3)},
        {"dwDeletePrinterDriver", lib.dwDeletePrinterDriver(hdl, Text(), Text(), std::string("d"))},
        {"dwCaptureDesktop", lib.dwCaptureDesktop(hdl)},
        {"dwPrintTheDIB", lib.dwPrintTheDIB(hdl, 1, std::string("job"))},
        {"dwCaptureWindow", lib.dwCaptureWindow(hdl, 42, 1)},
        {"dwEnumPrinterFonts", lib.dwEnumPrinterFonts(hdl, fonts)},
        {"dwSetPrinterFont", lib.dwSetPrinterFont(hdl, 1, std::string("SimSun"), 12, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, err_not_implemented) << c.entry;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(fonts, std::string(1500, ' '));
    EXPECT_EQ(lib.PRP_GetDC(1), 0);
}

// write_to_buffer returns whether the text and its terminator fit. Otherwise it writes as many
// whole characters as fit and still terminates them. 前台 in four bytes keeps only 前, its terminator
// and the old last byte, and a zero-size buffer gets nothing.
TEST(PrinterBuffers, WritesStopAtTheBufferAndNeverSplitACharacter) {
    struct Case {
        size_t size;
        std::string text;
        bool fits;
        std::string held;
    } cases[] = {
        {6, "abc", true, std::string("abc\0  ", 6)},
        {4, "abc", true, std::string("abc\0", 4)},
        {3, "abc", false, std::string("ab\0", 3)},
        {4, "前台", false, std::string("前\0", 3) + " "},
        {5, "前台", true, std::string("前台\0", 5)},
        {1, "a", false, std::string("\0", 1)},
        {0, "a", false, ""},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, ' ');
        EXPECT_EQ(write_to_buffer(buffer, c.text), c.fits) << c.text << " in " << c.size;
        EXPECT_EQ(buffer, c.held) << c.text << " in " << c.size;
    }
    // read_buffer stops at the first zero byte, and a buffer with no zero is read whole.
    EXPECT_EQ(read_buffer(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(read_buffer("  "), "  ");
}

}  // namespace
}  // namespace tollmere
