// Pages drawn for a printer driver, read back with poppler's tools: text that round-trips with
// its Chinese, pictures of each format a logo comes in, pages that follow one another.
#include "tollmere/printing/page_renderer.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <map>

#include "testing/pdf_reader.h"
#include "testing/plain/temp_dir.h"
#include "tollmere/base/charset.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/printing/printer_commands.h"

namespace tollmere {
namespace {

using testing_support::TempDir;

// Fixture shared with LayoutPictures: each test is skipped when the PDF reading tools are missing,
// and each test gets its own temporary directory for the pictures it writes.
class PageRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing_support::pdf_tools_unavailable_reason();
        if (!missing.empty()) GTEST_SKIP() << missing;
    }
    TempDir temp_;
};

// Through without_printer_commands, ESC @ is not listed and loses only its code byte, ESC ! and FS
// ! each lose one more byte, and the newline is a dropped control byte, so only the name stays
// from the first line.
TEST_F(PageRenderer, LinesRoundTripWithTheirChineseAndWithoutReceiptCommands) {
    // A receipt header as the driver model buffers it: reset and print-mode commands first.
    const std::vector<std::string> lines = {"\x1b\x40\x1b\x21\x18\x1c\x21\x08" "演示餐厅\n", "", "宫保鸡丁  1  28.00",
                                            "合计:\t28.00"};
    const Rendering drawn = render_lines(lines, PageSize{});
    ASSERT_TRUE(drawn.ok()) << drawn.failure;
    EXPECT_EQ(drawn.document.rfind("%PDF", 0), 0u);
    // The blank line has no expected entry and the tab becomes one blank. The double blank after
    // the dish name survives the stripping, so it is reduced to one only after that step.
    const std::vector<std::string> expected = {gbk_to_utf8("演示餐厅"), gbk_to_utf8("宫保鸡丁 1 28.00"),
                                               gbk_to_utf8("合计: 28.00")};
    EXPECT_EQ(testing_support::pdf_lines(drawn.document), expected) << "command bytes are not drawn as text";
}

// At the default page size, 100 short lines need exactly two pages, and the second page must end
// with the last line's number.
TEST_F(PageRenderer, LinesBeyondAPageGoOnTheNext) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 100; ++i) lines.push_back("line " + std::to_string(i));
    const Rendering drawn = render_lines(lines, PageSize{});
    ASSERT_TRUE(drawn.ok()) << drawn.failure;
    EXPECT_EQ(drawn.pages, 2);
    const auto second = testing_support::pdf_words(drawn.document, 2);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back().text, "100");
}

// Traced: ESC @ skips only its code. GS V followed by 'B' (66) also drops the feed byte, while GS
// V 1 drops just its mode and leaves x. CR and LF go and the tab turns blank. 0x81 starts a
// double-byte character, so the ESC after it is copied as its trail byte. A lone ESC at the end
// stops the scan with nothing added.
TEST(PrinterCommands, CommandsGoAndTextStays) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\x1b\x40" "abc", "abc"},
        {"\x1b!\x18\x1c!\x08" "演示", "演示"},
        {"end\x1d" "VB\x05", "end"},   // cut after feeding 5
        {"\x1d" "V\x01" "x", "x"},     // cut without feed
        {"a\tb\r\n", "a b"},
        {"\x81\x1b" "c", "\x81\x1b" "c"},  // a trail byte is part of its character
        {"\x1b", ""},
    };
    // The cases are GBK, so a failure shows the input as UTF-8.
    for (const Case& c : cases) EXPECT_EQ(without_printer_commands(c.in), c.out) << gbk_to_utf8(c.in);
}

// A positive font height is in layout units, a negative one in points: 128 units are 21 points.
TEST_F(PageRenderer, FontHeightsInPointsAndInLayoutUnits) {
    // Each height is drawn in its own one-row layout, and the single word's height read back from
    // the PDF is kept under the attribute text.
    std::map<std::string, double> drawn_height;
    for (const char* height : {"-9", "-21", "128"}) {
        Layout layout;
        layout.name = "d_memo";
        layout.columns = {Column{"memo", ColumnType::Text, 255}};
        layout.objects = {LayoutObject{"column", "memo", {{"band", "detail"}}}};
        layout.attributes = {{"datawindow.detail.height", "160"}, {"memo.width", "1097"}, {"memo.height", "150"},
                             {"memo.font.face", "宋体"},          {"memo.font.height", height}};
        DataStore rows(layout);
        rows.set_item(rows.insert_row(), "memo", "第一行");
        const Rendering drawn = render_datastore(rows, PageSize{});
        ASSERT_TRUE(drawn.ok()) << drawn.failure;
        const auto words = testing_support::pdf_words(drawn.document);
        ASSERT_EQ(words.size(), 1u) << height;
        drawn_height[height] = words[0].height();
    }
    // 128 units and 21 points must draw alike, and 21 points must be more than twice 9 points, so
    // a negative height is taken as points, not scaled as units.
    EXPECT_NEAR(drawn_height["128"], drawn_height["-21"], 0.01);
    EXPECT_GT(drawn_height["-21"], 2 * drawn_height["-9"]);
}

// A picture in the header band of a layout with one column, read back as pixels.
class LayoutPictures : public PageRenderer {
protected:
    // A header band 288 units high holds picture p_1 at x 375 and y 28, sized 334 by 252 units.
    // The attributes are GBK, so callers pass the file name through utf8_to_gbk.
    static Layout picture_layout(const std::string& file) {
        Layout layout;
        layout.name = "d_logo";
        layout.columns = {Column{"memo", ColumnType::Text, 255}};
        layout.objects = {LayoutObject{"bitmap", "p_1", {{"band", "header"}}},
                          LayoutObject{"column", "memo", {{"band", "detail"}}}};
        layout.attributes = {{"datawindow.header.height", "288"}, {"datawindow.detail.height", "72"},
                             {"p_1.x", "375"},  {"p_1.y", "28"},     {"p_1.width", "334"},
                             {"p_1.height", "252"}, {"p_1.filename", file}, {"memo.y", "8"},
                             {"memo.width", "1097"}, {"memo.height", "56"}, {"memo.font.face", "宋体"},
                             {"memo.font.height", "-9"}};
        return layout;
    }

    // A red picture written by gdk-pixbuf in that format.
    std::string red_picture(const char* format, int width = 40, int height = 30) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
        gdk_pixbuf_fill(pixbuf, 0xff0000ff);
        const std::string file =
            (temp_ / (std::to_string(width) + "x" + std::to_string(height) + "." + format)).string();
        GError* error = nullptr;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), format, &error, nullptr)) << format;
        if (error) g_error_free(error);
        g_object_unref(pixbuf);
        return file;
    }
};

TEST_F(LayoutPictures, EachFormatStandsInItsBox) {
    for (const char* format : {"png", "jpeg", "bmp"}) {
        SCOPED_TRACE(format);
        DataStore rows(picture_layout(utf8_to_gbk(red_picture(format))));
        rows.set_item(rows.insert_row(), "memo", "第一行");
        const Rendering drawn = render_datastore(rows, PageSize{});
        ASSERT_TRUE(drawn.ok()) << drawn.failure;
        EXPECT_TRUE(drawn.notes.empty());

        constexpr int dpi = 72;  // a pixel per point
        const auto page = testing_support::pdf_page_image(drawn.document, dpi);
        ASSERT_GT(page.width, 0);
        // At 72 dpi a pixel is a point, so units map to pixels through kPointsPerUnit; the test
        // takes the drawing to start 110 units from the left and 96 from the top.
        const double margin = 110 * kPointsPerUnit, top = 96 * kPointsPerUnit;
        // Centre of the box: 375 + 167 = 542 units across and 28 + 126 = 154 units down, each
        // offset by its margin.
        const int cx = int(margin + (375 + 334 / 2) * kPointsPerUnit), cy = int(top + (28 + 252 / 2) * kPointsPerUnit);
        const unsigned char* inside = page.at(cx, cy);
        EXPECT_GT(inside[0], 200);
        EXPECT_LT(inside[1], 60);
        // 300 units across lies left of the picture's x of 375 on the same row, so a high green
        // value there shows the picture has not spread past its box.
        const unsigned char* beside = page.at(int(margin + 300 * kPointsPerUnit), cy);
        EXPECT_GT(beside[1], 200) << "the picture spills out of its box";

        // The rows start below the header band.
        const auto words = testing_support::pdf_words(drawn.document);
        ASSERT_FALSE(words.empty());
        // The first word may start no higher than the header's 288 units below the top margin.
        EXPECT_GE(words.front().y_min, top + 288 * kPointsPerUnit);
    }
}

// Missing, no picture at all, or a few bytes that unpack to more than a page can draw.
TEST_F(LayoutPictures, APictureThatCannotBeReadOrDrawnIsLeftOutAndNamed) {
    const std::string not_a_picture = temp_.write("logo.png", "not a picture").string();
    // Three files that fail in different ways: a path that does not exist, text named like a PNG,
    // and a valid PNG 40000 pixels wide.
    for (const std::string& file : {(temp_ / "missing.bmp").string(), not_a_picture,
                                    red_picture("png", 40000, 1)}) {
        SCOPED_TRACE(file);
        DataStore rows(picture_layout(utf8_to_gbk(file)));
        rows.set_item(rows.insert_row(), "memo", "第一行");
        const Rendering drawn = render_datastore(rows, PageSize{});
        ASSERT_TRUE(drawn.ok()) << drawn.failure;
        // Each failure still gives a rendered document with exactly one note naming the GBK path,
        // and the row's text is still drawn.
        ASSERT_EQ(drawn.notes.size(), 1u);
        EXPECT_NE(drawn.notes[0].find(utf8_to_gbk(file)), std::string::npos) << gbk_to_utf8(drawn.notes[0]);
        EXPECT_NE(testing_support::pdf_text(drawn.document).find(gbk_to_utf8("第一行")), std::string::npos);
    }
}

}  // namespace
}  // namespace tollmere
