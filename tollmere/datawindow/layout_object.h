// The presentation objects of a layout (columns, computed fields, texts, buttons, lines,
// pictures) and the attributes a control describes and modifies. Which attributes an object
// kind has, their values when never set and what a value must look like are one table, so a
// Describe of an attribute the kind lacks gives "!" and a Modify with a malformed value fails.
#pragma once

#include <map>
#include <string>

namespace tollmere {

struct LayoutObject {
    std::string type;  // "column", "compute", "text", "button", "line", "bitmap"
    std::string name;
    // Set attributes by lower-cased name ("band", "x", "background.color", "edit.style", ...);
    // an attribute of the kind that is not here reads as its value when never set.
    std::map<std::string, std::string> attributes;
};

enum class AttributeKind {
    Text,        // any text
    Integer,     // optional minus sign and digits
    Colour,      // a decimal colour number (0x00BBGGRR; 553648127 is transparent)
    Band,        // header, detail, footer, summary, header.N, trailer.N
    Expression,  // an expression over the layout's columns
    ReadOnly,    // described, never modified
};

struct AttributeSpec {
    const char* name;
    AttributeKind kind;
    const char* unset;  // the value an attribute never set reads as
};

// The attribute of that object kind ("column", ...), or of the layout itself for the kind
// "datawindow" ("color", "header.height", ...); nullptr when the kind has no such attribute.
// Names ignore ASCII case.
const AttributeSpec* find_attribute(const std::string& kind, const std::string& attribute);

// "" when the value suits the attribute kind, otherwise why not.
std::string check_attribute_value(AttributeKind kind, const std::string& value);
bool is_band(const std::string& band);

// The colour value that paints nothing.
inline constexpr long kTransparentColour = 553648127;

}  // namespace tollmere
