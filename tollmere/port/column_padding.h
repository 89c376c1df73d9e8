// Pads a receipt text with blanks to a column width: left, right or centred. Widths count bytes
// (a Chinese character is two), and a text is never cut: one at or over the width comes back as
// it is. Used by the header, the footer and the customer-display drivers.
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

enum : std::int16_t { kAlignRight = 3, kAlignCentre = 2 };  // any other value aligns left

// NULL or blank text gives `width` blanks; a NULL width or one below 1 gives "".
std::string pad_to_width(const Text& text, Nullable<std::int16_t> width,
                         Nullable<std::int16_t> alignment);

}  // namespace tollmere
