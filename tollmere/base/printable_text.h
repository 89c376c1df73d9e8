// What a text from outside (the database, the start parameter, a host) may put into a printer's
// or a display's byte stream: every control byte (0x00..0x1F and 0x7F) becomes a blank, so the
// text can neither command the device nor move its lines; command bytes come only from the model
// tables. Byte for byte: lengths, widths and GBK characters stay as they were (no GBK trail byte
// is a control byte).
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

std::string printable(std::string text);
inline Text printable(const Text& text) { return text.is_null() ? text : Text(printable(text.value())); }

}  // namespace tollmere
