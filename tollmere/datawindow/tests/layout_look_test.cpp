// A layout object's look read from its attribute texts, as the screen view and the page
// renderer both draw it: colours by where they are used, alignment, and fonts by the sign of
// their height.
#include "tollmere/datawindow/layout_look.h"

#include <gtest/gtest.h>

#include <map>

namespace tollmere {
namespace {

using Kind = LayoutColour::Kind;

// Expected colours; kNone is what the tests expect for transparent, empty or unreadable colour
// text.
constexpr LayoutColour kNone{};
constexpr LayoutColour kBlack{Kind::Rgb, 0, 0, 0};
constexpr LayoutColour kRed{Kind::Rgb, 255, 0, 0};
constexpr LayoutColour kGreen{Kind::Rgb, 0, 255, 0};
// These two carry only a kind, since the same system-colour codes decode to one or the other
// depending on the ColourUse asked for.
constexpr LayoutColour kWindow{Kind::Window};
constexpr LayoutColour kWindowText{Kind::WindowText};

// Each decimal text is decoded for both uses; plain values read as 0x00BBGGRR, so 255 gives red
// and 1193046 (0x123456) gives red 0x56, green 0x34, blue 0x12.
TEST(LayoutLook, ColoursByWhereTheyAreUsed) {
    const struct {
        const char* text;
        LayoutColour fill, ink;
    } cases[] = {
        {"0", kBlack, kBlack},
        {"255", kRed, kRed},  // 0x00BBGGRR
        {"65280", kGreen, kGreen},
        {"16711680", {Kind::Rgb, 0, 0, 255}, {Kind::Rgb, 0, 0, 255}},
        {"1193046", {Kind::Rgb, 0x56, 0x34, 0x12}, {Kind::Rgb, 0x56, 0x34, 0x12}},  // 0x123456
        {"16777215", {Kind::Rgb, 255, 255, 255}, {Kind::Rgb, 255, 255, 255}},
        {"553648127", kNone, kNone},  // transparent
        {"16777216", kWindow, kWindowText},
        {"33554432", kWindow, kWindowText},
        {"4294967295", kWindow, kWindowText},
        {"-1", kWindow, kWindowText},
        {"", kNone, kNone},
        {"!", kNone, kNone},  // an attribute the object lacks
        {"red", kNone, kNone},
    };
    // The text is streamed into each failure so the failing case shows without an index.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_colour(c.text, ColourUse::Fill), c.fill) << c.text;
        EXPECT_EQ(decode_colour(c.text, ColourUse::Ink), c.ink) << c.text;
    }
}

// Checks how the lettered decoder combines attributes: a transparent ink falls back to black, and
// a background colour counts only when background.mode is "0".
TEST(LayoutLook, LetteredObjectsFromTheirAttributeTexts) {
    const struct {
        std::map<std::string, std::string> attributes;
        LayoutColour ink, background;
        // Alignment "1" is right and "2" centre; "3" and unreadable text stay left.
        TextAlignment alignment;
        // Negative heights give their magnitude in points; positive ones scale by 10.5/64, so 64
        // gives 10.5 and 128 gives 21; 0 or unreadable text keeps 9.
        double points;
        // Weight is expected capped, so 99999 reads as 1000.
        int weight;
    } cases[] = {
        // Nothing set reads as the values never set: black, no background, left, 9 points.
        {{}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"color", "255"}}, kRed, kNone, TextAlignment::Left, 9.0, 400},
        {{{"color", "553648127"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"color", "2147483656"}}, kWindowText, kNone, TextAlignment::Left, 9.0, 400},
        {{{"background.color", "65280"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"background.mode", "0"}, {"background.color", "65280"}}, kBlack, kGreen, TextAlignment::Left, 9.0, 400},
        {{{"background.mode", "0"}, {"background.color", "553648127"}}, kBlack, kNone, TextAlignment::Left, 9, 400},
        {{{"background.mode", "0"}, {"background.color", "1073741824"}}, kBlack, kWindow, TextAlignment::Left, 9, 400},
        {{{"alignment", "1"}}, kBlack, kNone, TextAlignment::Right, 9.0, 400},
        {{{"alignment", "2"}}, kBlack, kNone, TextAlignment::Centre, 9.0, 400},
        {{{"alignment", "3"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"alignment", "!"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        // A height below 0 is in points, above 0 in layout units (64 units are 10.5 points).
        {{{"font.height", "-12"}}, kBlack, kNone, TextAlignment::Left, 12.0, 400},
        {{{"font.height", "64"}}, kBlack, kNone, TextAlignment::Left, 10.5, 400},
        {{{"font.height", "128"}}, kBlack, kNone, TextAlignment::Left, 21.0, 400},
        {{{"font.height", "0"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"font.height", "!"}}, kBlack, kNone, TextAlignment::Left, 9.0, 400},
        {{{"font.weight", "700"}}, kBlack, kNone, TextAlignment::Left, 9.0, 700},
        {{{"font.weight", "99999"}}, kBlack, kNone, TextAlignment::Left, 9.0, 1000},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Builds a name=value list for SCOPED_TRACE; an empty map traces as an empty string.
        for (const auto& [name, value] : c.attributes) shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        // A missing attribute returns empty text, which the decoder must treat as unset and
        // replace with the defaults above.
        const LetteredLook look = decode_lettered([&](const std::string& name) {
            auto it = c.attributes.find(name);
            return it == c.attributes.end() ? std::string() : it->second;
        });
        EXPECT_EQ(look.ink, c.ink);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.alignment, c.alignment);
        // Points come from scaling layout units, so the comparison allows floating-point rounding.
        EXPECT_DOUBLE_EQ(look.font.points, c.points);
        EXPECT_EQ(look.font.weight, c.weight);
        // Bold is derived from weight alone, true from 700 upward.
        EXPECT_EQ(look.font.bold(), c.weight >= 700);
    }
    // Only font.face is set, to a non-ASCII name, to show the face text is kept byte for byte
    // rather than mapped or re-encoded.
    const LetteredLook song = decode_lettered([](const std::string& name) {
        return name == "font.face" ? std::string("宋体") : std::string();
    });
    EXPECT_EQ(song.font.face, "宋体") << "the face as the layout names it";
}

}  // namespace
}  // namespace tollmere
