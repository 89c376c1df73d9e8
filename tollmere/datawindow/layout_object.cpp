/*
 * Holds the table of attributes that each kind of presentation object, and the layout itself,
 * accepts, with each attribute's kind and its value when never set, and checks texts given for
 * them. Object kinds are bits, so one row serves several kinds. A lookup maps the kind's name to
 * its bit, then returns the first row whose mask has that bit and whose name matches, ASCII case
 * ignored. Values are checked by kind: integers must fit 32 bits signed, colours 32 bits unsigned,
 * and bands must be a fixed band name or a numbered group band.
 */
#include "tollmere/datawindow/layout_object.h"

#include <cstdint>

#include "tollmere/base/text.h"

namespace tollmere {
namespace {

// Single bits, so rows combine kinds with |. Boxed kinds are placed by x, y, width and height;
// Lettered kinds are drawn with a font.
enum Kinds : unsigned {
    Column = 1,
    Compute = 2,
    TextObj = 4,
    Button = 8,
    Line = 16,
    Bitmap = 32,
    Layout = 64,  // the layout's own attributes, "datawindow.<name>"
    Boxed = Column | Compute | TextObj | Button | Bitmap,
    Lettered = Column | Compute | TextObj | Button,
    Objects = Boxed | Line,
};

struct Row {
    unsigned kinds;
    AttributeSpec attr;
};

// "color" has two rows, one for lettered objects with 0 and one for the layout with 16777215;
// their disjoint bits keep the lookups apart.
constexpr Row kAttributes[] = {
    {Objects, {"name", AttributeKind::ReadOnly, ""}},
    {Objects, {"type", AttributeKind::ReadOnly, ""}},
    {Objects, {"band", AttributeKind::Band, "detail"}},
    {Objects, {"visible", AttributeKind::Text, "1"}},
    {Objects, {"tag", AttributeKind::Text, ""}},
    {Objects, {"moveable", AttributeKind::Integer, "0"}},
    {Objects, {"resizeable", AttributeKind::Integer, "0"}},
    {Boxed, {"x", AttributeKind::Integer, "0"}},
    {Boxed, {"y", AttributeKind::Integer, "0"}},
    {Boxed, {"width", AttributeKind::Integer, "0"}},
    {Boxed, {"height", AttributeKind::Integer, "0"}},
    {Column | Compute | TextObj | Bitmap, {"border", AttributeKind::Integer, "0"}},
    {Column | Compute | TextObj, {"color", AttributeKind::Colour, "0"}},
    {Column | Compute | TextObj, {"background.color", AttributeKind::Colour, "553648127"}},
    {Column | Compute | TextObj, {"background.mode", AttributeKind::Integer, "1"}},
    {Lettered, {"alignment", AttributeKind::Integer, "0"}},
    {Lettered, {"font.face", AttributeKind::Text, "Arial"}},
    {Lettered, {"font.height", AttributeKind::Integer, "-9"}},
    {Lettered, {"font.weight", AttributeKind::Integer, "400"}},
    {Lettered, {"font.family", AttributeKind::Integer, "2"}},
    {Lettered, {"font.pitch", AttributeKind::Integer, "2"}},
    {Lettered, {"font.charset", AttributeKind::Integer, "0"}},
    {TextObj | Button, {"text", AttributeKind::Text, ""}},
    {Compute, {"expression", AttributeKind::Expression, ""}},
    {Column | Compute, {"format", AttributeKind::Text, "[general]"}},
    {Column, {"edit.style", AttributeKind::Text, "edit"}},
    {Column, {"edit.codetable", AttributeKind::Text, "no"}},
    {Column, {"editmask.codetable", AttributeKind::Text, "no"}},
    {Column, {"dddw.name", AttributeKind::Text, ""}},
    {Column, {"dddw.displaycolumn", AttributeKind::Text, ""}},
    {Column, {"dddw.datacolumn", AttributeKind::Text, ""}},
    {Bitmap, {"filename", AttributeKind::Text, ""}},
    {Line, {"x1", AttributeKind::Integer, "0"}},
    {Line, {"y1", AttributeKind::Integer, "0"}},
    {Line, {"x2", AttributeKind::Integer, "0"}},
    {Line, {"y2", AttributeKind::Integer, "0"}},
    {Line, {"pen.color", AttributeKind::Colour, "0"}},
    {Line, {"pen.width", AttributeKind::Integer, "1"}},
    {Layout, {"objects", AttributeKind::ReadOnly, ""}},
    {Layout, {"table.sort", AttributeKind::ReadOnly, ""}},
    {Layout, {"color", AttributeKind::Colour, "16777215"}},
    {Layout, {"header.color", AttributeKind::Colour, "553648127"}},
    {Layout, {"header.height", AttributeKind::Integer, "72"}},
    {Layout, {"detail.color", AttributeKind::Colour, "553648127"}},
    {Layout, {"detail.height", AttributeKind::Integer, "76"}},
    {Layout, {"summary.color", AttributeKind::Colour, "553648127"}},
    {Layout, {"summary.height", AttributeKind::Integer, "0"}},
    {Layout, {"footer.color", AttributeKind::Colour, "553648127"}},
    {Layout, {"footer.height", AttributeKind::Integer, "0"}},
    {Layout, {"selected.mouse", AttributeKind::Text, "yes"}},
    {Layout, {"zoom", AttributeKind::Integer, "100"}},
    {Layout, {"print.paper.size", AttributeKind::Integer, "0"}},
    {Layout, {"print.copies", AttributeKind::Integer, "1"}},
    {Layout, {"print.orientation", AttributeKind::Integer, "0"}},
};

// Kind names as find_attribute takes them, compared after lowering; "datawindow" selects the
// layout's own rows.
constexpr struct {
    const char* name;
    unsigned bit;
} kKinds[] = {{"column", Column}, {"compute", Compute}, {"text", TextObj}, {"button", Button},
              {"line", Line},     {"bitmap", Bitmap},   {"datawindow", Layout}};

unsigned kind_bit(const std::string& kind) {
    const std::string k = lower(kind);
    for (const auto& entry : kKinds)
        if (k == entry.name) return entry.bit;
    // An unknown kind gives 0, which matches no row, so find_attribute returns nullptr for it.
    return 0;
}

// True only for a non-empty run of ASCII digits from `from` to the end, so "" and "-" alone both
// fail.
bool is_digits(const std::string& s, std::size_t from) {
    if (from >= s.size()) return false;
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

const AttributeSpec* find_attribute(const std::string& kind, const std::string& attribute) {
    const unsigned bit = kind_bit(kind);
    const std::string a = lower(attribute);
    for (const Row& row : kAttributes)
        if ((row.kinds & bit) && a == row.attr.name) return &row.attr;
    return nullptr;
}

bool is_band(const std::string& band) {
    const std::string b = lower(band);
    if (b == "header" || b == "detail" || b == "footer" || b == "summary") return true;
    for (const char* group : {"header.", "trailer."}) {
        const std::string g = group;
        // Group bands are header.N or trailer.N with N above 0: "header.2" passes, while "header."
        // fails the digit check and "header.0" fails the count.
        if (b.compare(0, g.size(), g) == 0 && is_digits(b, g.size()) && to_long(b.substr(g.size())) > 0) return true;
    }
    return false;
}

std::string check_attribute_value(AttributeKind kind, const std::string& value) {
    switch (kind) {
        case AttributeKind::Text:
        case AttributeKind::Expression:  // checked by the control, which knows the columns
            return "";
        case AttributeKind::ReadOnly:
            return "该属性不能修改";
        case AttributeKind::Integer: {
            // One minus sign is allowed, at the start only; a plus sign or blanks fail the digit
            // check.
            const std::size_t from = !value.empty() && value[0] == '-' ? 1 : 0;
            // The length cap keeps stoll in range. With a minus sign at most nine digits pass, so
            // -999999999 is the lowest accepted; ten digits such as 4000000000 reach the range
            // check below.
            if (!is_digits(value, from) || value.size() > 10) return "此处应为整数";
            const long long v = std::stoll(value);
            // 2147483647 passes; 2147483648 is refused.
            if (v < INT32_MIN || v > INT32_MAX) return "此处应为整数";
            return "";
        }
        case AttributeKind::Colour:
            // Colours take no sign, at most ten digits, and at most 4294967295, so 553648127 and
            // 16777215 pass while 4294967296 is refused.
            if (!is_digits(value, 0) || value.size() > 10 || std::stoll(value) > UINT32_MAX) return "此处应为颜色值";
            return "";
        case AttributeKind::Band:
            return is_band(value) ? "" : "此处应为带区名";
    }
    // Reached only for a kind value outside the enum's named ones, which is accepted.
    return "";
}

}  // namespace tollmere
