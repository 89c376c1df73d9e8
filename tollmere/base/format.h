// Numbers and dates to text by a picture, as the runtime's String(value, picture) writes them.
// Number pictures: "0" digits always shown, "#" digits shown when significant, "," groups of
// three, "." the decimal point; the value is rounded half away from zero to the picture's
// decimals and a negative value gets a leading "-". Date pictures: yyyy, yy, mm, dd, hh, mm
// (minutes when it follows an hour or precedes seconds), ss, fff; other characters are copied.
#pragma once

#include <string>

#include "tollmere/base/datetime.h"
#include "tollmere/base/decimal.h"

namespace tollmere {

std::string format_number(const Decimal& value, const std::string& picture);
std::string format_datetime(const DateTime& value, const std::string& picture);

}  // namespace tollmere
