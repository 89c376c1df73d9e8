// Receipt text handed to a page printer may still carry receipt-printer command sequences
// (ESC, FS and GS with their parameter bytes, as the receipt header and footer write them).
// A drawn page cannot show them, so they are taken out; other control bytes are dropped and a
// tab becomes a blank. Printable bytes, GBK characters included, stay as they are.
#pragma once

#include <string>

namespace tollmere {

std::string without_printer_commands(const std::string& gbk_line);

}  // namespace tollmere
