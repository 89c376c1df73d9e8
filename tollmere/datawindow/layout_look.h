// How a layout's objects look, read once from their attribute texts for every painter of a
// layout (the screen view and the page renderer), so screen and paper draw one reading. Colours
// are 0x00BBGGRR: 553648127 paints nothing, and a number with its high byte set is a system
// colour, the window's behind things and its text's for texts and lines. A font height below 0
// is in points, one above 0 in layout units; 0 or no number is the height never set.
#pragma once

#include <functional>
#include <string>

namespace tollmere {

struct LayoutColour {
    enum class Kind {
        None,        // paints nothing: 553648127, or no colour number
        Window,      // the painter's window colour
        WindowText,  // the painter's colour of texts on its window
        Rgb,
    };
    Kind kind = Kind::None;
    int red = 0, green = 0, blue = 0;

    bool paints() const { return kind != Kind::None; }
    bool operator==(const LayoutColour&) const = default;
};

// Where a colour is used, which decides the system colour it stands for.
enum class ColourUse {
    Fill,  // behind things: the layout, a band, an object's box
    Ink,   // a text or a line
};

LayoutColour decode_colour(const std::string& text, ColourUse use);

enum class TextAlignment { Left, Right, Centre };

struct LayoutFont {
    std::string face;     // GBK, as the layout names it
    double points = 9.0;  // the size
    int weight = 400;     // 400 normal, 700 bold

    bool bold() const { return weight >= 700; }
    bool operator==(const LayoutFont&) const = default;
};

// The look of a column, computed field, text or button.
struct LetteredLook {
    LayoutColour ink;         // its text's colour: black where it has none or a transparent one
    LayoutColour background;  // paints only while "background.mode" is 0
    TextAlignment alignment = TextAlignment::Left;
    LayoutFont font;
};

// `attribute` answers an attribute's text by its name ("color", "font.height", ...); a text
// that is no number ("" or "!" for an attribute the object lacks) reads as the value the
// attribute has when never set.
LetteredLook decode_lettered(const std::function<std::string(const std::string&)>& attribute);

}  // namespace tollmere
