/*
 * Turns attribute texts into the colours, alignment and font every painter uses. Texts are read as
 * decimals cut to whole numbers, and a text that is no number falls back to the value the text
 * object's row in the attribute table has when never set.
 */
#include "tollmere/datawindow/layout_look.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "tollmere/base/decimal.h"
#include "tollmere/datawindow/layout_object.h"
#include "tollmere/datawindow/layout_units.h"

namespace tollmere {
namespace {

// A colour number below 0 or above this is a system colour.
constexpr std::int64_t kLargestRgb = 0xFFFFFF;
constexpr std::int64_t kHeaviest = 1000;  // the heaviest weight a font has

// Parses a decimal and drops its fraction, so "12.7" reads 12; a text Decimal::parse refuses gives
// nothing.
std::optional<std::int64_t> whole(const std::string& text) {
    const auto number = Decimal::parse(text);
    if (!number) return std::nullopt;
    return number->truncated();
}

// Every lettered attribute is one of a text object, with the same value when never set.
std::int64_t never_set(const std::string& name) { return whole(find_attribute("text", name)->unset).value_or(0); }

}  // namespace

LayoutColour decode_colour(const std::string& text, ColourUse use) {
    const auto c = whole(text);
    if (!c || *c == kTransparentColour) return {};
    if (*c < 0 || *c > kLargestRgb)
        return {use == ColourUse::Fill ? LayoutColour::Kind::Window : LayoutColour::Kind::WindowText};
    // 0x00BBGGRR: 255 gives red 255, 65280 gives green 255, 16711680 gives blue 255.
    return {LayoutColour::Kind::Rgb, int(*c & 0xFF), int((*c >> 8) & 0xFF), int((*c >> 16) & 0xFF)};
}

LetteredLook decode_lettered(const std::function<std::string(const std::string&)>& attribute) {
    // Each name passed here must be a text-object attribute in the table, since never_set
    // dereferences that lookup.
    auto number = [&](const std::string& name) { return whole(attribute(name)).value_or(never_set(name)); };
    LetteredLook look;
    look.ink = decode_colour(attribute("color"), ColourUse::Ink);
    // A text is never drawn unseen for want of a colour.
    if (!look.ink.paints()) look.ink = {LayoutColour::Kind::Rgb};
    // Only mode 0 gives a background; any other mode, the never-set 1 included, leaves it painting
    // nothing.
    if (number("background.mode") == 0) look.background = decode_colour(attribute("background.color"), ColourUse::Fill);
    switch (number("alignment")) {
        case 1: look.alignment = TextAlignment::Right; break;
        case 2: look.alignment = TextAlignment::Centre; break;
        default: look.alignment = TextAlignment::Left; break;
    }
    look.font.face = attribute("font.face");
    std::int64_t height = number("font.height");
    // An explicit 0 counts as never set: it becomes -9, which the next line makes 9 points.
    if (height == 0) height = never_set("font.height");
    look.font.points = height < 0 ? double(-height) : double(height) * kPointsPerUnit;
    // Weights are clamped to 0..1000, so 1200 reads 1000 and -5 reads 0.
    look.font.weight = int(std::clamp<std::int64_t>(number("font.weight"), 0, kHeaviest));
    return look;
}

}  // namespace tollmere
