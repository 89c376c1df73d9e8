/*
 * Tests n_powerprinter in two ways: against RecordingLibrary, a scripted fake that records each
 * entry called with its handle, its arguments as text and its buffer size, and against the real
 * library over a private scheduler. The fake answers each entry from answers, keyed by entry name,
 * writes any scripted text or integer into the caller's buffer, and can run during_call inside the
 * entry to look at the caller's variables mid-call. The cases pin buffer sizes, trimming, fixed
 * fallback messages, argument checks, handle ownership, the low 16 bits of return codes and the
 * code fields a host compares with.
 */
#include "tollmere/frame/n_powerprinter.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

#include "testing/cups_scheduler.h"
#include "tollmere/base/failure.h"
#include "tollmere/base/text.h"
#include "tollmere/runtime/runtime.h"

namespace tollmere {
namespace {

using namespace printer_code;

// A printer-control library that answers from a script and records every call: the entry, the
// handle, the arguments as text and the size of any buffer it was given.
class RecordingLibrary : public PrinterControlLibrary {
public:
    // One scripted reply: ret is returned, text (if set) goes into the buffer through
    // write_to_buffer, and value (if set) goes into the integer argument. An unscripted entry gets
    // a default Answer, which returns 1 and writes nothing.
    struct Answer {
        long ret = 1;
        std::optional<std::string> text;    // written into the buffer
        std::optional<std::int16_t> value;  // written into an integer argument
    };
    // The shape of one call. buffer is the size of the buffer on entry, or 0 for entries without
    // one, so tests can check the size the wrapper prepared.
    struct Call {
        std::string entry;
        std::uint32_t hdl = 0;
        std::vector<std::string> args;
        size_t buffer = 0;
    };
    std::map<std::string, Answer> answers;
    std::vector<Call> calls;
    // Each constructor call hands out the next number, so the first object gets 7 and the second
    // 8. A test sets 0 to see a zero handle passed on.
    std::uint32_t next_handle = 7;
    // Handles given to the destructor, in order. The destructor is not recorded in calls.
    std::vector<std::uint32_t> destroyed;
    std::function<void()> during_call;  // runs inside each entry, to look at the caller's state

    // A null Text is recorded as "<NULL>", which keeps it distinct from an empty string.
    static std::string arg(const Text& t) { return t.is_null() ? "<NULL>" : t.value(); }

    // The call is recorded before during_call runs, so a hook sees the arguments as the wrapper
    // prepared them. answers[entry] inserts the default Answer for an unscripted entry.
    long answer(const std::string& entry, std::uint32_t hdl, std::vector<std::string> args = {},
                std::string* buffer = nullptr, std::int16_t* value = nullptr) {
        calls.push_back({entry, hdl, std::move(args), buffer ? buffer->size() : 0});
        if (during_call) during_call();
        const Answer& a = answers[entry];
        // Text is written only when the entry has a buffer and a text is scripted. Otherwise the
        // buffer stays as the wrapper prepared it, which the blanks(512) case relies on.
        if (buffer && a.text) write_to_buffer(*buffer, *a.text);
        if (value && a.value) *value = *a.value;
        return a.ret;
    }
    const Call& last() const { return calls.back(); }

    // The constructor is recorded with handle 0 and no arguments, and ignores answers.
    std::uint32_t CWin32Prn_CPP_CONSTRUCTOR() override {
        calls.push_back({"CWin32Prn_CPP_CONSTRUCTOR", 0, {}, 0});
        return next_handle++;
    }
    void CWin32Prn_CPP_DESTRUCTOR(std::uint32_t hdl) override { destroyed.push_back(hdl); }
    // Buffer entries receive the caller's string itself, so its size on entry is recorded and
    // scripted text lands in it.
    long dwGetPrinterList(std::uint32_t h, std::string& b) override { return answer("dwGetPrinterList", h, {}, &b); }
    long dwGetDefaultPrinterName(std::uint32_t h, std::string& b) override {
        return answer("dwGetDefaultPrinterName", h, {}, &b);
    }
    long dwGetDefaultPrinterPort(std::uint32_t h, std::string& b) override {
        return answer("dwGetDefaultPrinterPort", h, {}, &b);
    }
    long dwGetDefaultPrinterDriver(std::uint32_t h, std::string& b) override {
        return answer("dwGetDefaultPrinterDriver", h, {}, &b);
    }
    long dwSetDefaultPrinter(std::uint32_t h, const Text& n) override { return answer("dwSetDefaultPrinter", h, {arg(n)}); }
    long dwGetDefaultPrinterEx(std::uint32_t h, std::string& n, std::string& d, std::string& p) override {
        // All three strings are recorded as they are on entry, but only the name buffer receives
        // scripted text.
        return answer("dwGetDefaultPrinterEx", h, {n, d, p}, &n);
    }
    long dwSetDefaultPrinterEx(std::uint32_t h, const Text& n, const Text& d, const Text& p) override {
        return answer("dwSetDefaultPrinterEx", h, {arg(n), arg(d), arg(p)});
    }
    // Every setting goes through these two overrides, which find the entry names through
    // entries_of. The getter records the incoming value, which is how OrientationAsText sees the
    // starting 0.
    long get_setting(PrinterSetting s, std::uint32_t h, std::int16_t& v) override {
        return answer(entries_of(s).get_entry, h, {std::to_string(v)}, nullptr, &v);
    }
    long set_setting(PrinterSetting s, std::uint32_t h, std::int16_t v) override {
        return answer(entries_of(s).set_entry, h, {std::to_string(v)});
    }
    void dwAbout() override { answer("dwAbout", 0); }
    long dwGetPaperBinList(std::uint32_t h, std::string& b) override { return answer("dwGetPaperBinList", h, {}, &b); }
    long dwGetNamedPaperBinList(std::uint32_t h, std::string& b) override {
        return answer("dwGetNamedPaperBinList", h, {}, &b);
    }
    long dwGetSupportedPaperSizeList(std::uint32_t h, std::string& b) override {
        return answer("dwGetSupportedPaperSizeList", h, {}, &b);
    }
    long dwGetExtendedErrorCode(std::uint32_t h) override { return answer("dwGetExtendedErrorCode", h); }
    void dwGetExtendedErrorMessage(std::uint32_t h, std::string& b) override {
        answer("dwGetExtendedErrorMessage", h, {}, &b);
    }
    long dwAddPrinterConnection(std::uint32_t h, const Text& s, const Text& p) override {
        return answer("dwAddPrinterConnection", h, {arg(s), arg(p)});
    }
    long dwDeletePrinterConnection(std::uint32_t h, const Text& s, const Text& p) override {
        return answer("dwDeletePrinterConnection", h, {arg(s), arg(p)});
    }
    long dwAddPrinter(std::uint32_t h, const Text& a, const Text& b, const Text& c, const Text& d, const Text& e) override {
        return answer("dwAddPrinter", h, {arg(a), arg(b), arg(c), arg(d), arg(e)});
    }
    long dwDeletePrinter(std::uint32_t h, const Text& p) override { return answer("dwDeletePrinter", h, {arg(p)}); }
    long dwAddPrinterDriver(std::uint32_t h, const Text& a, const Text& b, const Text& c, const Text& d, const Text& e,
                            const Text& f, long v) override {
        return answer("dwAddPrinterDriver", h, {arg(a), arg(b), arg(c), arg(d), arg(e), arg(f), std::to_string(v)});
    }
    long dwDeletePrinterDriver(std::uint32_t h, const Text& a, const Text& b, const Text& c) override {
        return answer("dwDeletePrinterDriver", h, {arg(a), arg(b), arg(c)});
    }
    long dwGetPrinterDriver(std::uint32_t h, const Text& p, driver_info_2& info) override {
        // Keeps the record as the wrapper prepared it, for inspection after the call.
        driver_seen = info;
        return answer("dwGetPrinterDriver", h, {arg(p)});
    }
    long dwGetPrinterDrivers(std::uint32_t h, std::vector<driver_info_2>& d, const Nullable<long>& max,
                             std::int16_t&) override {
        drivers_seen = d;
        return answer("dwGetPrinterDrivers", h, {max.is_null() ? "<NULL>" : std::to_string(max.value())});
    }
    long dwEnumPrinterJobs(std::uint32_t h, const Text& p, const Nullable<long>& max, std::vector<job_info_1>& j,
                           long&) override {
        jobs_seen = j;
        return answer("dwEnumPrinterJobs", h, {arg(p), max.is_null() ? "<NULL>" : std::to_string(max.value())});
    }
    long dwCaptureDesktop(std::uint32_t h) override { return answer("dwCaptureDesktop", h); }
    long dwPrintTheDIB(std::uint32_t h, std::int16_t o, const Text& t) override {
        return answer("dwPrintTheDIB", h, {std::to_string(o), arg(t)});
    }
    long dwCaptureWindow(std::uint32_t h, std::uint32_t w, long a) override {
        return answer("dwCaptureWindow", h, {std::to_string(w), std::to_string(a)});
    }
    long dwEnumPrinterFonts(std::uint32_t h, std::string& b) override { return answer("dwEnumPrinterFonts", h, {}, &b); }
    long dwSetPrinterFont(std::uint32_t h, std::uint32_t dc, const Text& f, long p, long b, long i, long u,
                          long s) override {
        return answer("dwSetPrinterFont", h,
                      {std::to_string(dc), arg(f), std::to_string(p), std::to_string(b), std::to_string(i),
                       std::to_string(u), std::to_string(s)});
    }
    long dwSetDefaultPrinterPort(std::uint32_t h, const Text& p) override {
        return answer("dwSetDefaultPrinterPort", h, {arg(p)});
    }
    // PRP_GetDC takes no handle, so it is recorded with handle 0 and the job as its only argument.
    long PRP_GetDC(long job) override { return answer("PRP_GetDC", 0, {std::to_string(job)}); }

    driver_info_2 driver_seen;
    std::vector<driver_info_2> drivers_seen;
    std::vector<job_info_1> jobs_seen;
};

class PowerPrinterTest : public ::testing::Test {
protected:
    // Each test gets its own Runtime and its own recorder, with handles again starting at 7.
    Runtime runtime;
    RecordingLibrary lib;
};

TEST_F(PowerPrinterTest, EachInstanceHoldsItsOwnHandle) {
    auto first = std::make_unique<n_powerprinter>(runtime, &lib);
    n_powerprinter second(runtime, &lib);
    // Destroying the first object destroys only handle 7, and the second object keeps calling with
    // 8.
    EXPECT_EQ(first->this_hdl, 7u);
    EXPECT_EQ(second.this_hdl, 8u);
    first.reset();
    EXPECT_THAT(lib.destroyed, ::testing::ElementsAre(7u));
    second.of_getprinterlist();
    EXPECT_EQ(lib.last().hdl, 8u);
}

TEST_F(PowerPrinterTest, ALibraryThatCannotBeLoadedFailsTheCreation) {
    // A null library makes construction throw BindFailure.
    EXPECT_THROW(n_powerprinter(runtime, nullptr), BindFailure);
}

TEST_F(PowerPrinterTest, APrinterListIsNamesEachFollowedBySemicolonTrimmed) {
    struct Case {
        long ret;
        std::optional<std::string> written;
        std::string list;
    } cases[] = {
        {1, "A;B;", "A;B;"},
        {1, "A;B", "A;B"},
        {1, "", ""},
        {1, std::nullopt, ""},
        {-101, std::nullopt, ""},
        {-3, "A;", "A;"},
        {1, "  Front Desk;厨房 2;  ", "Front Desk;厨房 2;"},
    };
    n_powerprinter p(runtime, &lib);
    for (const auto& c : cases) {
        // The result is the buffer trimmed of surrounding blanks whatever the return: -3 with "A;"
        // still gives "A;", and nothing written gives "". The buffer passed is always 1050 bytes.
        lib.answers["dwGetPrinterList"] = {c.ret, c.written, {}};
        Text list = p.of_getprinterlist();
        EXPECT_EQ(lib.last().buffer, 1050u);
        ASSERT_FALSE(list.is_null());
        EXPECT_EQ(list.value(), c.list);
    }
}

TEST_F(PowerPrinterTest, DefaultPrinterTextsOrTheirMessages) {
    struct Case {
        const char* entry;
        Text (n_powerprinter::*function)();
        long ret;
        std::optional<std::string> written;
        std::string result;
    } cases[] = {
        {"dwGetDefaultPrinterName", &n_powerprinter::of_getdefaultprintername, 1, " 前台 ", "前台"},
        {"dwGetDefaultPrinterName", &n_powerprinter::of_getdefaultprintername, 1, std::nullopt, ""},
        {"dwGetDefaultPrinterName", &n_powerprinter::of_getdefaultprintername, 0, "x", "No printer defined"},
        {"dwGetDefaultPrinterName", &n_powerprinter::of_getdefaultprintername, -3, "x", "No printer defined"},
        {"dwGetDefaultPrinterDriver", &n_powerprinter::of_getdefaultprinterdriver, 2, "raw", "raw"},
        {"dwGetDefaultPrinterDriver", &n_powerprinter::of_getdefaultprinterdriver, -5, std::nullopt,
         "No driver defined"},
        {"dwGetDefaultPrinterPort", &n_powerprinter::of_getdefaultprinterport, 1, "file:/dev/null", "file:/dev/null"},
        {"dwGetDefaultPrinterPort", &n_powerprinter::of_getdefaultprinterport, -4, std::nullopt, "No port defined"},
    };
    n_powerprinter p(runtime, &lib);
    for (const auto& c : cases) {
        // Each query passes a 255-byte buffer. A return of 0 or below gives the entry's fixed
        // message instead of the buffer, while a positive return such as 1 or 2 gives the trimmed
        // text.
        lib.answers[c.entry] = {c.ret, c.written, {}};
        EXPECT_EQ((p.*c.function)().value(), c.result) << c.entry << " " << c.ret;
        EXPECT_EQ(lib.last().entry, c.entry);
        EXPECT_EQ(lib.last().buffer, 255u);
    }
}

TEST_F(PowerPrinterTest, OrientationAsText) {
    struct Case {
        long ret;
        std::optional<std::int16_t> written;
        std::string text;
    } cases[] = {
        {1, 1, "Portrait"},     {1, 2, "Landscape"}, {1, std::nullopt, "Unknown Orientation"},
        {1, 5, "Unknown Orientation"}, {-3, 2, "Unable to fetch Orientation"}, {0, 1, "Unable to fetch Orientation"},
    };
    n_powerprinter p(runtime, &lib);
    for (const auto& c : cases) {
        // 1 reads as Portrait and 2 as Landscape, and any other value, or none written, reads as
        // unknown. A return of 0 or below gives the fetch-failure text even when 1 or 2 was
        // written.
        lib.answers["dwGetPrinterOrientation"] = {c.ret, {}, c.written};
        EXPECT_EQ(p.of_getprinterorientationstring().value(), c.text);
        EXPECT_EQ(lib.last().args[0], "0");  // the orientation starts at 0
    }
}

TEST_F(PowerPrinterTest, SettingTheOrientationTakesOnlyPortraitOrLandscape) {
    n_powerprinter p(runtime, &lib);
    lib.answers["dwSetPrinterOrientation"] = {-106, {}, {}};
    // 0, 3, -1 and null are refused with -2 before any call reaches the library. 1 and 2 are
    // passed on, and the library's -106 is returned as is.
    for (auto bad : {Nullable<std::int16_t>(0), Nullable<std::int16_t>(3), Nullable<std::int16_t>(-1),
                     Nullable<std::int16_t>()}) {
        size_t before = lib.calls.size();
        EXPECT_EQ(p.of_setprinterorientation(bad), -2);
        EXPECT_EQ(lib.calls.size(), before);
    }
    for (std::int16_t good : {1, 2}) {
        EXPECT_EQ(p.of_setprinterorientation(good), -106);
        EXPECT_EQ(lib.last().entry, "dwSetPrinterOrientation");
        EXPECT_EQ(lib.last().args[0], std::to_string(good));
    }
}

TEST_F(PowerPrinterTest, DefaultPrinterExFillsTheThreeArgumentsEvenOnFailure) {
    n_powerprinter p(runtime, &lib);
    // name and driver start as "old" and port as null, to show that all three are overwritten.
    Text name(std::string("old")), driver(std::string("old")), port;
    lib.answers["dwGetDefaultPrinterEx"] = {-3, {}, {}};
    // The caller's variables are the buffers: already blanks while the library runs.
    std::vector<Text> during;
    // The hook copies the three variables while the library runs.
    lib.during_call = [&] { during = {name, driver, port}; };
    EXPECT_EQ(p.of_getdefaultprinterex(name, driver, port), -3);
    EXPECT_EQ(during, (std::vector<Text>(3, Text(blanks(200)))));
    lib.during_call = nullptr;
    EXPECT_EQ(lib.last().args, (std::vector<std::string>{blanks(200), blanks(200), blanks(200)}));
    // After the failing call, each variable is read back trimmed, so 200 blanks become "". A
    // success writing " sink " into the name gives "sink".
    EXPECT_EQ(name.value(), "");
    EXPECT_EQ(driver.value(), "");
    EXPECT_EQ(port.value(), "");

    lib.answers["dwGetDefaultPrinterEx"] = {1, " sink ", {}};
    EXPECT_EQ(p.of_getdefaultprinterex(name, driver, port), 1);
    EXPECT_EQ(name.value(), "sink");
}

TEST_F(PowerPrinterTest, SettersOfTheDefaultPrinterPassTextsAndKeepTheLow16Bits) {
    n_powerprinter p(runtime, &lib);
    // 0x10001 (65537) comes back as 1, because only the low 16 bits of the return survive. -107
    // fits in them and is unchanged. A null text and an empty text reach the library distinctly.
    lib.answers["dwSetDefaultPrinter"] = {0x10001, {}, {}};
    EXPECT_EQ(p.of_setdefaultprinter(Text()), 1);
    EXPECT_EQ(lib.last().args[0], "<NULL>");
    lib.answers["dwSetDefaultPrinterEx"] = {-107, {}, {}};
    EXPECT_EQ(p.of_setdefaultprinterex(std::string("a"), std::string(""), Text()), -107);
    EXPECT_EQ(lib.last().args, (std::vector<std::string>{"a", "", "<NULL>"}));
}

TEST_F(PowerPrinterTest, SettingGettersAndSettersCallTheirEntryWithTheHandleAndTheValue) {
    using Get = long (n_powerprinter::*)(std::int16_t&);
    using Set = long (n_powerprinter::*)(std::int16_t);
    struct Case {
        Get get;
        Set set;
        const char* get_entry;
        const char* set_entry;
    } cases[] = {
        {&n_powerprinter::of_getpapersource, &n_powerprinter::of_setpapersource, "dwGetDefaultSource",
         "dwSetDefaultSource"},
        {&n_powerprinter::of_getpapersize, &n_powerprinter::of_setpapersize, "dwGetPaperSize", "dwSetPaperSize"},
        {&n_powerprinter::of_getpaperlength, &n_powerprinter::of_setpaperlength, "dwGetPaperLength",
         "dwSetPaperLength"},
        {&n_powerprinter::of_getpaperwidth, &n_powerprinter::of_setpaperwidth, "dwGetPaperWidth", "dwSetPaperWidth"},
        {&n_powerprinter::of_getscale, &n_powerprinter::of_setscale, "dwGetScale", "dwSetScale"},
        {&n_powerprinter::of_getcopies, &n_powerprinter::of_setcopies, "dwGetCopies", "dwSetCopies"},
        {&n_powerprinter::of_getprintquality, &n_powerprinter::of_setprintquality, "dwGetPrintQuality",
         "dwSetPrintQuality"},
        {&n_powerprinter::of_getcolor, &n_powerprinter::of_setcolor, "dwGetColor", "dwSetColor"},
        {&n_powerprinter::of_getduplex, &n_powerprinter::of_setduplex, "dwGetDuplex", "dwSetDuplex"},
        {&n_powerprinter::of_getyresolution, &n_powerprinter::of_setyresolution, "dwGetYResolution",
         "dwSetYResolution"},
        {&n_powerprinter::of_getttoption, &n_powerprinter::of_setttoption, "dwGetTTOption", "dwSetTTOption"},
        {&n_powerprinter::of_getcollate, &n_powerprinter::of_setcollate, "dwGetCollate", "dwSetCollate"},
        {&n_powerprinter::of_getprinterorientation, nullptr, "dwGetPrinterOrientation", nullptr},
    };
    n_powerprinter p(runtime, &lib);
    // Each getter must call its own entry with the object's handle and copy the scripted 7 into
    // the argument. Each setter must pass 3 and return the library's -106. The orientation setter
    // is left out here because its argument check was tested above.
    for (const auto& c : cases) {
        lib.answers[c.get_entry] = {1, {}, std::int16_t(7)};
        std::int16_t value = 0;
        EXPECT_EQ((p.*c.get)(value), 1) << c.get_entry;
        EXPECT_EQ(value, 7) << c.get_entry;
        EXPECT_EQ(lib.last().entry, c.get_entry);
        EXPECT_EQ(lib.last().hdl, p.this_hdl);
        if (!c.set) continue;
        lib.answers[c.set_entry] = {-106, {}, {}};
        EXPECT_EQ((p.*c.set)(3), -106) << c.set_entry;
        EXPECT_EQ(lib.last().entry, c.set_entry);
        EXPECT_EQ(lib.last().args[0], "3");
    }
}

TEST_F(PowerPrinterTest, TextListsAndErrorTextUseTheirBuffers) {
    n_powerprinter p(runtime, &lib);
    struct Case {
        Text (n_powerprinter::*function)();
        const char* entry;
        size_t size;
        std::optional<std::string> written;
        std::string result;
    } cases[] = {
        {&n_powerprinter::of_getpaperbinlist, "dwGetPaperBinList", 500, " 1;4; ", "1;4;"},
        {&n_powerprinter::of_getpaperbinlist, "dwGetPaperBinList", 500, std::nullopt, ""},
        {&n_powerprinter::of_getnamedpaperbinlist, "dwGetNamedPaperBinList", 500, "manual;", "manual;"},
        {&n_powerprinter::of_getsupportedpapersizelist, "dwGetSupportedPaperSizeList", 6000, "9;", "9;"},
        {&n_powerprinter::of_getextendederrormessage, "dwGetExtendedErrorMessage", 512, " no printer ",
         " no printer "},
        {&n_powerprinter::of_getextendederrormessage, "dwGetExtendedErrorMessage", 512, std::nullopt, blanks(512)},
    };
    // Bin lists use 500 bytes, paper sizes 6000 and the error message 512, and every call returns
    // -101. Lists are trimmed, but the error message is returned untrimmed, so with nothing
    // written it is 512 blanks.
    for (const auto& c : cases) {
        lib.answers[c.entry] = {-101, c.written, {}};
        EXPECT_EQ((p.*c.function)().value(), c.result) << c.entry;
        EXPECT_EQ(lib.last().buffer, c.size) << c.entry;
    }

    Text fonts(std::string("old"));
    lib.answers["dwEnumPrinterFonts"] = {-110, {}, {}};
    Text fonts_during;
    // Fonts go through the caller's variable: it holds 1500 blanks during the call and keeps them
    // after a failing call that wrote nothing.
    lib.during_call = [&] { fonts_during = fonts; };
    EXPECT_EQ(p.of_enumprinterfonts(fonts), -110);
    EXPECT_EQ(fonts_during.value(), blanks(1500));
    EXPECT_EQ(lib.last().buffer, 1500u);
    EXPECT_EQ(fonts.value(), blanks(1500));
}

TEST_F(PowerPrinterTest, JobRecordsArePreparedWithNulsDownFromTheMaximum) {
    n_powerprinter p(runtime, &lib);
    std::vector<job_info_1> jobs(5);
    jobs[3].pdocument = std::string("kept");
    long count = 0;
    lib.answers["dwEnumPrinterJobs"] = {1, {}, {}};
    // With max 3, only the first 3 of the 5 records are prepared, each with 200 NULs in every text
    // and zeros in jobid and priority. Record 3 keeps "kept", the array keeps its 5 records, and
    // each text is read back up to its first NUL, giving "".
    EXPECT_EQ(p.of_enumprinterjobs(std::string("sink"), 3L, jobs, count), 1);
    ASSERT_EQ(lib.jobs_seen.size(), 5u);
    EXPECT_EQ(lib.jobs_seen[3].pdocument.value(), "kept");  // past the maximum: untouched
    lib.jobs_seen.resize(3);
    for (const auto& j : lib.jobs_seen) {
        for (const Text* t : {&j.pprintername, &j.pmachinename, &j.pusername, &j.pdocument, &j.pdatatype, &j.pstatus})
            EXPECT_EQ(t->value(), std::string(200, '\0'));
        EXPECT_EQ(j.jobid, 0);
        EXPECT_EQ(j.priority, 0);
    }
    EXPECT_EQ(lib.last().args, (std::vector<std::string>{"sink", "3"}));
    EXPECT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[0].pdocument.value(), "");  // read back to the first NUL

    // A host's maximum is only a bound: an empty array is not grown to it before the call.
    std::vector<job_info_1> empty;
    EXPECT_EQ(p.of_enumprinterjobs(std::string("sink"), 2147483647L, empty, count), 1);
    EXPECT_TRUE(lib.jobs_seen.empty());

    // A zero, negative or null maximum prepares nothing and is passed to the library as given.
    for (auto max : {Nullable<long>(0L), Nullable<long>(-2L), Nullable<long>()}) {
        std::vector<job_info_1> none;
        EXPECT_EQ(p.of_enumprinterjobs(std::string("sink"), max, none, count), 1);
        EXPECT_TRUE(lib.jobs_seen.empty());
        EXPECT_EQ(lib.last().args[1], max.is_null() ? "<NULL>" : std::to_string(max.value()));
    }
}

TEST_F(PowerPrinterTest, DriverRecordsArePreparedWithBlanks) {
    n_powerprinter p(runtime, &lib);
    std::vector<driver_info_2> drivers(5);
    for (auto& d : drivers) d.pname = std::string("kept");
    std::int16_t count = 0;
    // With max 2, records 0 and 1 get 200 blanks in every text, while records 2 to 4 keep their
    // names and a null config file.
    p.of_enumprinterdrivers(drivers, 2L, count);
    ASSERT_EQ(lib.drivers_seen.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lib.drivers_seen[i].pname.value(), i < 2 ? blanks(200) : "kept") << i;
    EXPECT_EQ(lib.drivers_seen[1].pconfigfile.value(), blanks(200));
    EXPECT_TRUE(lib.drivers_seen[2].pconfigfile.is_null());

    driver_info_2 one;
    one.dversion = 42;
    // The single record has its texts blanked, but its dversion of 42 is kept.
    p.of_getprinterdriver(std::string("sink"), one);
    EXPECT_EQ(lib.driver_seen.dversion, 42);
    EXPECT_EQ(lib.driver_seen.penvironment.value(), blanks(200));
}

TEST_F(PowerPrinterTest, AddingAPrinterShowsTheHourglassAndRestoresThePointer) {
    n_powerprinter p(runtime, &lib);
    runtime.set_pointer(Pointer::Cross);
    // During both a success (1) and a failure (-111), the pointer is HourGlass inside the library.
    // Afterwards it returns to the earlier Cross.
    for (long ret : {1L, -111L}) {
        lib.answers["dwAddPrinter"] = {ret, {}, {}};
        Pointer during = Pointer::Arrow;
        lib.during_call = [&] { during = runtime.pointer(); };
        EXPECT_EQ(p.of_addprinter(Text(), std::string("p"), std::string("file:/dev/null"), std::string("d"),
                                  std::string("winprint")),
                  ret);
        EXPECT_EQ(during, Pointer::HourGlass);
        EXPECT_EQ(runtime.pointer(), Pointer::Cross);
    }
}

TEST_F(PowerPrinterTest, AZeroHandleIsPassedOnLikeAnyOther) {
    lib.next_handle = 0;
    n_powerprinter p(runtime, &lib);
    lib.answers["dwCaptureDesktop"] = {-110, {}, {}};
    // A zero handle does not stop the call; the library receives 0.
    EXPECT_EQ(p.of_capturedesktop(), -110);
    EXPECT_EQ(lib.last().hdl, 0u);
    // The device context -1 reaches the library as 4294967295, the largest 32-bit unsigned value.
    p.of_setprinterfont(-1, std::string("SimSun"), 12, 1, 0, 0, 0);
    EXPECT_EQ(lib.last().args[0], "4294967295");  // the device context travels unsigned
    lib.answers["PRP_GetDC"] = {77, {}, {}};
    // PRP_GetDC's result 77 is returned unchanged, and the job 5 is passed through.
    EXPECT_EQ(p.of_getprinterdc(5), 77);
    EXPECT_EQ(lib.last().args[0], "5");
}

// A host compares what an entry returns with the object's fields by name: every code the
// library returns must be the field of that name, and each name must be there once.
TEST(PowerPrinterFields, TheLibrarysCodesAreTheFieldsAHostComparesWith) {
    const struct {
        const char* name;
        long code;
    } codes[] = {
        {"no_err", printer_code::no_err},
        {"err_bad_argument", printer_code::err_bad_argument},
        {"err_buffer_2small", printer_code::err_buffer_2small},
        {"err_no_def_prn", printer_code::err_no_def_prn},
        {"err_no_def_port", printer_code::err_no_def_port},
        {"err_no_def_driver", printer_code::err_no_def_driver},
        {"err_buffer_empty", printer_code::err_buffer_empty},
        {"err_null_pointer", printer_code::err_null_pointer},
        {"err_prn_open", printer_code::err_prn_open},
        {"err_prn_get", printer_code::err_prn_get},
        {"err_global_alloc", printer_code::err_global_alloc},
        {"err_global_lock", printer_code::err_global_lock},
        {"err_print_info2", printer_code::err_print_info2},
        {"err_prn_nochange", printer_code::err_prn_nochange},
        {"err_updt_devmode", printer_code::err_updt_devmode},
        {"err_prn_set", printer_code::err_prn_set},
        {"err_attr_unknown", printer_code::err_attr_unknown},
        {"err_devmode_isnull", printer_code::err_devmode_isnull},
        {"err_not_implemented", printer_code::err_not_implemented},
        {"err_add_printer", printer_code::err_add_printer},
        {"err_add_prnconn", printer_code::err_add_prnconn},
        {"err_del_prnconn", printer_code::err_del_prnconn},
        {"err_del_printer", printer_code::err_del_printer},
        {"err_add_driver", printer_code::err_add_driver},
        {"err_del_driver", printer_code::err_del_driver},
        {"err_local_alloc", printer_code::err_local_alloc},
        {"err_enum_no_drv", printer_code::err_enum_no_drv},
        {"err_nothing_2do", printer_code::err_nothing_2do},
        {"err_enum_jobs1", printer_code::err_enum_jobs1},
        {"err_enum_jobs2", printer_code::err_enum_jobs2},
        {"err_win95_setdefprnex", printer_code::err_win95_setdefprnex},
        {"err_noload_powerdib", printer_code::err_noload_powerdib},
        {"err_noload_function", printer_code::err_noload_function},
        {"err_bad_dc", printer_code::err_bad_dc},
        {"err_create_font", printer_code::err_create_font},
        {"err_copy_window", printer_code::err_copy_window}};
    // Each printer_code constant must equal field(name) for its name.
    for (const auto& c : codes) EXPECT_EQ(n_powerprinter::field(c.name), c.code) << c.name;
    std::set<std::string> names;
    // No name may appear twice among fields(), and an unknown name throws out_of_range.
    for (const auto& f : n_powerprinter::fields()) EXPECT_TRUE(names.insert(std::string(f.name)).second) << f.name;
    EXPECT_THROW(n_powerprinter::field("err_unknown"), std::out_of_range);
}

// The object over the real library and a private scheduler.
class PowerPrinterCupsTest : public testing_support::FrontDeskSchedulerTest {
protected:
    Runtime runtime;
};

TEST_F(PowerPrinterCupsTest, ListsTheSchedulersPrintersForTheSettingsWindow) {
    n_powerprinter p(runtime);
    Text list = p.of_getprinterlist();
    // The scheduler's printers come back as one list, each name followed by a semicolon. sink is
    // its default, with a file:/dev/null port and a raw driver.
    EXPECT_EQ(list.value(), "前台;sink;");
    EXPECT_EQ(p.of_getdefaultprintername().value(), "sink");
    EXPECT_EQ(p.of_getdefaultprinterport().value(), "file:/dev/null");
    EXPECT_EQ(p.of_getdefaultprinterdriver().value(), "Local Raw Printer");

    EXPECT_EQ(p.of_getprinterorientationstring().value(), "Portrait");  // no default of its own yet
    // Landscape, set through its field value, reads back as Landscape, and 3 copies read back as
    // 3, so settings made through the object show in its later reads.
    EXPECT_EQ(p.of_setprinterorientation(std::int16_t(n_powerprinter::field("dmorient_landscape"))), 1);
    EXPECT_EQ(p.of_getprinterorientationstring().value(), "Landscape");
    EXPECT_EQ(p.of_setcopies(3), 1);
    std::int16_t copies = 0;
    EXPECT_EQ(p.of_getcopies(copies), 1);
    EXPECT_EQ(copies, 3);
}

TEST_F(PowerPrinterCupsTest, EntriesWithoutASchedulerCounterpartSayNotImplemented) {
    n_powerprinter p(runtime);
    const long not_implemented = n_powerprinter::field("err_not_implemented");
    std::int16_t value = 0;
    Text fonts;
    struct Case {
        const char* function;
        long result;
    } cases[] = {
        {"of_getttoption", p.of_getttoption(value)},
        {"of_setttoption", p.of_setttoption(1)},
        {"of_addprinterdriver",
         p.of_addprinterdriver(Text(), std::string("d"), Text(), Text(), Text(), Text(), 3)},
        {"of_delprinterdriver", p.of_delprinterdriver(Text(), Text(), std::string("d"))},
        {"of_capturedesktop", p.of_capturedesktop()},
        {"of_printdib", p.of_printdib(1, std::string("x"))},
        {"of_capturewindow", p.of_capturewindow(1, 0)},
        {"of_enumprinterfonts", p.of_enumprinterfonts(fonts)},
        {"of_setprinterfont", p.of_setprinterfont(1, std::string("SimSun"), 12, 0, 0, 0, 0)},
    };
    // The results were taken in order when the case array was built. Each must be
    // err_not_implemented, and the fonts variable is still prepared as 1500 blanks.
    for (const auto& c : cases) EXPECT_EQ(c.result, not_implemented) << c.function;
    EXPECT_EQ(fonts.value(), blanks(1500));
}

}  // namespace
}  // namespace tollmere
