/*
 * Pads a text to a byte width by putting blanks before it, after it or on both sides, after early
 * returns for a bad width, for blank text and for text already wide enough.
 */
#include "tollmere/port/column_padding.h"

namespace tollmere {

std::string pad_to_width(const Text& text, Nullable<std::int16_t> width,
                         Nullable<std::int16_t> alignment) {
    if (width.is_null() || *width < 1) return "";
    const std::size_t xlen = static_cast<std::size_t>(*width);
    if (text.is_null() || text->find_first_not_of(' ') == std::string::npos) return std::string(xlen, ' ');
    if (text->size() >= xlen) return *text;
    const std::size_t free = xlen - text->size();
    const std::int16_t align = alignment.value_or(0);
    if (align == kAlignRight) return std::string(free, ' ') + *text;
    if (align == kAlignCentre) {
        // An odd remainder puts the extra blank on the right.
        std::string centred = std::string(free / 2, ' ') + *text;
        // For "ab" at width 5, free is 3: one blank before gives " ab", and 5 - 3 leaves two
        // blanks after it.
        return centred + std::string(xlen - centred.size(), ' ');
    }
    return *text + std::string(free, ' ');
}

}  // namespace tollmere
