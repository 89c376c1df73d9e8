/*
 * Checks the printing module against the scheduler in testing_support::FrontDeskSchedulerTest,
 * which provides the printers "前台" and "sink", with "sink" as the default. Printer names, lines
 * and job names go in as GBK. Jobs are read back as PDF bytes with cups_->next_job and their
 * attributes with cups_->job_attributes, so a test waits for wait_job_done before asking for
 * attributes. Other tests check the pure steps on their own: layout attributes become
 * PageSettings, settings become job options, paper numbers map to media names, and printer names
 * are checked.
 */
#include "tollmere/printing/print_job.h"

#include <cups/cups.h>
#include <gmock/gmock.h>

#include "testing/cups_scheduler.h"
#include "testing/pdf_reader.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/printing/cups_paper.h"

namespace tollmere {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// A u8 literal is char8_t and does not convert to std::string on its own; the cast gives the UTF-8
// bytes to compare with PDF text and job attributes, while plain literals here are the GBK the
// module takes.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

using PrintJobTest = testing_support::FrontDeskSchedulerTest;

// Both the free functions and Printing answer in GBK; printers() puts each name on its own line,
// ending in a newline.
TEST_F(PrintJobTest, ListsTheInstalledPrintersAndTheDefaultInGbk) {
    EXPECT_THAT(installed_printers(), UnorderedElementsAre("前台", "sink"));
    EXPECT_EQ(default_printer_name(), "sink");

    Printing printing;
    EXPECT_EQ(printing.printer(), "sink");
    std::string list = printing.printers();
    EXPECT_NE(list.find("前台\n"), std::string::npos);
    EXPECT_NE(list.find("sink\n"), std::string::npos);
}

TEST_F(PrintJobTest, SelectingAPrinterNeedsAnInstalledOne) {
    Printing printing;
    EXPECT_EQ(printing.set_printer("前台"), 1);
    EXPECT_EQ(printing.printer(), "前台");
    // A failed selection returns -1 and keeps the earlier printer: an unknown name, a prefix of an
    // installed one, an empty name, and names the scheduler could not hold.
    for (const char* name : {"missing", "前", "", "a/b", "sink?x"}) {
        EXPECT_EQ(printing.set_printer(name), -1) << name;
        EXPECT_EQ(printing.printer(), "前台");
    }
}

TEST_F(PrintJobTest, PlainJobOnTheCurrentPrinterArrivesAsADrawnPage) {
    Printing printing;
    ASSERT_EQ(printing.set_printer("前台"), 1);
    PrintJob job = printing.open();
    // Each accepted line returns 1; the empty line and the trailing ESC ! get no entry in the
    // expected page text.
    EXPECT_EQ(job.print("结帐单"), 1);
    EXPECT_EQ(job.print(""), 1);
    EXPECT_EQ(job.print("合计: 12.50 \x1b!"), 1);
    EXPECT_EQ(job.close(), 1);
    ASSERT_GT(job.job_id(), 0);

    // The job's bytes must be a PDF whose drawn lines match; without the wait, the job may not be
    // complete yet.
    auto bytes = cups_->next_job();
    ASSERT_TRUE(bytes) << cups_->error_log();
    EXPECT_EQ(bytes->rfind("%PDF", 0), 0u);
    EXPECT_EQ(testing_support::pdf_lines(*bytes),
              (std::vector<std::string>{utf8(u8"结帐单"), utf8(u8"合计: 12.50")}));
    EXPECT_EQ(cups_->wait_job_done(job.job_id()), "completed");

    // Once closed, the job takes neither lines nor another close.
    EXPECT_EQ(job.print("late"), -1);
    EXPECT_EQ(job.close(), -1);
}

TEST_F(PrintJobTest, SettingsTravelWithTheJob) {
    PageSettings settings;
    settings.paper_size = 9;
    settings.zoom = 80;
    settings.copies = 2;
    settings.orientation = 2;
    // Paper 9 should reach the scheduler as A4 and orientation 2 as landscape; zoom 80 scales the
    // drawing and is not a job attribute.
    const PrintOutcome sent = print_lines("sink", "打印", {"a", "b"}, settings);
    ASSERT_TRUE(sent.printed) << sent.why;
    const int job = sent.job;
    ASSERT_EQ(cups_->wait_job_done(job), "completed");

    auto attrs = cups_->job_attributes(job);
    EXPECT_EQ(attrs["copies"], "2");
    EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
    EXPECT_EQ(attrs["orientation-requested"], "landscape");
    // The GBK job name arrives at the scheduler as UTF-8.
    EXPECT_EQ(attrs["job-name"], utf8(u8"打印"));
}

TEST_F(PrintJobTest, NothingGoesToAPrinterThatIsNotInstalled) {
    // may_still_print stays false because nothing reached the scheduler, and no job number is
    // kept.
    const PrintOutcome missing = print_lines("missing", "x", {"a"});
    EXPECT_FALSE(missing.printed);
    EXPECT_FALSE(missing.may_still_print);
    EXPECT_EQ(missing.job, 0);
    PrintJob job("missing", "");
    job.print("a");
    EXPECT_EQ(job.close(), -1);
    EXPECT_EQ(job.job_id(), 0);

    // A job without lines sends nothing and is not a failure.
    PrintJob empty("前台", "");
    // Closing a job with no lines counts as success, but no job is made; the 300 ms wait shows
    // that nothing arrived.
    EXPECT_EQ(empty.close(), 1);
    EXPECT_EQ(empty.job_id(), 0);
    EXPECT_FALSE(cups_->next_job(std::chrono::milliseconds(300)));
}

// A DataStore whose layout places nothing prints its rows as lines, with the layout's paper size.
TEST_F(PrintJobTest, ADataStoreWithoutObjectsPrintsItsRowsAsLinesWithTheLayoutsPageSettings) {
    Layout slip;
    slip.name = "d_slip";
    slip.columns = {{"memo", ColumnType::Text}, {"fsize", ColumnType::Long}, {"flag", ColumnType::Long}};
    // Both columns stay out of the printed lines, although "Flag.Visible" differs in case from the
    // column "flag".
    slip.attributes = {{"fsize.visible", "0"}, {"Flag.Visible", "0"}};
    DataStore rows(slip);
    // The way the slip sender applies the configured paper and zoom.
    ASSERT_EQ(rows.modify("datawindow.print.paper.size = 9"), "");
    ASSERT_EQ(rows.modify("DataWindow.Zoom = 80"), "");
    // The row with no memo gives no printed line, and the double blank reads back as one.
    for (Value memo : {Value("结帐单"), Value(), Value("合计  12.50")}) {
        long row = rows.insert_row();
        rows.set_item(row, "memo", memo);
        rows.set_item(row, "fsize", 9);
        rows.set_item(row, "flag", 1);
    }
    // page_settings_of picks up the paper size set through modify, so A4 reaches the job.
    const PrintOutcome sent = print_datastore(rows, "前台", "打印", page_settings_of(rows.layout()));
    ASSERT_TRUE(sent.printed) << sent.why;
    ASSERT_GT(sent.job, 0);
    auto bytes = cups_->next_job();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(testing_support::pdf_lines(*bytes), (std::vector<std::string>{utf8(u8"结帐单"), utf8(u8"合计 12.50")}));
    cups_->wait_job_done(sent.job);
    auto attrs = cups_->job_attributes(sent.job);
    EXPECT_EQ(attrs["media"], "iso_a4_210x297mm");
}

TEST(PrintJobOptions, LayoutPrintAttributesBecomePageSettings) {
    struct Case {
        std::map<std::string, std::string> attributes;
        // Defaults are paper 0, zoom 100, one copy and orientation 0. Keys match in any case,
        // orientation 1 and 2 swap, and a zoom that is not a number falls back to 100.
        int paper, zoom, copies, orientation;
    } cases[] = {
        {{}, 0, 100, 1, 0},
        {{{"datawindow.print.paper.size", "0"}, {"datawindow.zoom", "100"}}, 0, 100, 1, 0},
        {{{"DataWindow.Print.Paper.Size", "11"}, {"DataWindow.Zoom", "150"}, {"datawindow.print.copies", "2"},
          {"datawindow.print.orientation", "1"}},
         11, 150, 2, 2},
        {{{"datawindow.print.orientation", "2"}, {"datawindow.zoom", "big"}}, 0, 100, 1, 1},
        {{{"datawindow.print.orientation", "0"}}, 0, 100, 1, 0},
    };
    for (const auto& c : cases) {
        Layout layout;
        layout.attributes = c.attributes;
        PageSettings s = page_settings_of(layout);
        EXPECT_EQ(s.paper_size, c.paper);
        EXPECT_EQ(s.zoom, c.zoom);
        EXPECT_EQ(s.copies, c.copies);
        EXPECT_EQ(s.orientation, c.orientation);
    }
}

// From the cases: copies always comes first and is at least 1, and zoom never appears. Paper 1 is
// letter and 9 is A4, while 0, 256 and 999 give no media. Orientation 1 and 2 give the IPP values
// 3 (portrait) and 4 (landscape), and 0 and 7 give none.
TEST(PrintJobOptions, SettingsBecomeSchedulerOptions) {
    struct Case {
        PageSettings settings;
        std::vector<std::pair<std::string, std::string>> options;
    } cases[] = {
        {{}, {{"copies", "1"}}},
        {{0, 100, 0, 0}, {{"copies", "1"}}},
        {{1, 0, -3, 7}, {{"copies", "1"}, {"media", "na_letter_8.5x11in"}}},
        // Zoom scales the drawing and is no job option.
        {{9, 200, 3, 1}, {{"copies", "3"}, {"media", "iso_a4_210x297mm"}, {"orientation-requested", "3"}}},
        {{999, 50, 1, 2}, {{"copies", "1"}, {"orientation-requested", "4"}}},
        {{256, 2000, 1, 0}, {{"copies", "1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(job_options(c.settings), c.options);
}

TEST(CupsPaper, EveryPaperNumberNamesAKnownMediaThatReadsBackToTheSameSize) {
    // Each of the paper numbers 1 to 41 names a media known to the PWG table. The round trip
    // compares media names, not numbers, so two numbers may share one media.
    for (int number = 1; number <= 41; ++number) {
        std::string media = cups::media_for_paper(number);
        ASSERT_FALSE(media.empty()) << number;
        ASSERT_NE(pwgMediaForPWG(media.c_str()), nullptr) << media;
        int back = cups::paper_for_media(media);
        EXPECT_EQ(cups::media_for_paper(back), media) << number;
    }
    EXPECT_EQ(cups::paper_for_media("iso_a4_210x297mm"), 9);
    EXPECT_EQ(cups::paper_for_media("na_letter_8.5x11in"), 1);
    // A media the table knows but no paper number matches becomes paper_user; a name not in the
    // table becomes 0.
    EXPECT_EQ(cups::paper_for_media("oe_photo-l_3.5x5in"), cups::paper_user);
    EXPECT_EQ(cups::paper_for_media("nonsense"), 0);
    EXPECT_EQ(cups::media_for_paper(0), "");
    EXPECT_EQ(cups::media_for_paper(256), "");
}

// Widths and lengths are in tenths of a millimetre, so A4's 210 by 297 mm reads 2100 by 2970.
TEST(CupsPaper, SizesAreTenthsOfAMillimetre) {
    auto a4 = cups::media_dimensions("iso_a4_210x297mm");
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->width, 2100);
    EXPECT_EQ(a4->length, 2970);
    std::string custom = cups::custom_media({800, 2000});
    auto back = cups::media_dimensions(custom);
    ASSERT_TRUE(back) << custom;
    EXPECT_EQ(back->width, 800);
    EXPECT_EQ(back->length, 2000);
    // A zero width gives no custom media name.
    EXPECT_EQ(cups::custom_media({0, 100}), "");
}

// Names are rejected if empty, 128 bytes long, or holding a blank, tab, DEL, slash, backslash,
// question mark, quote or hash. Non-ASCII, underscore, hyphen and @ are allowed.
TEST(CupsNames, OnlyNamesTheSchedulerCouldHoldReachARequest) {
    for (const char* bad : {"", "a b", "a/b", "a\\b", "a?b", "a'b", "a\"b", "a#b", "a\tb", "a\x7f"})
        EXPECT_FALSE(cups::valid_printer_name(bad)) << bad;
    EXPECT_FALSE(cups::valid_printer_name(std::string(128, 'a')));
    for (const char* good : {"sink", "前台", "Front_Desk-2", "a@b"}) EXPECT_TRUE(cups::valid_printer_name(good)) << good;
}

}  // namespace
}  // namespace tollmere
