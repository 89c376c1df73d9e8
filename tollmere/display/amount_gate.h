// The length test of the displays that show an amount: with its blanks around removed, a text
// may hold at most 11 bytes besides one decimal point, which takes no position of its own
// (12 with a point in it, 11 without). A NULL text passes; what it shows is the driver's.
#pragma once

#include "tollmere/base/nullable.h"

namespace tollmere {

bool amount_fits(const Text& text);
// amount_fits, and an amount the display cannot hold is said in its one dark line.
bool amount_fits_or_tell(const Text& text);

}  // namespace tollmere
