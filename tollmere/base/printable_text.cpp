/*
 * Blanks out control bytes and DEL in a copy, keeping length and other bytes.
 */
#include "tollmere/base/printable_text.h"

namespace tollmere {

std::string printable(std::string text) {
    constexpr char kDelete = 0x7F;
    for (char& byte : text)
        if ((static_cast<unsigned char>(byte) < 0x20) || byte == kDelete) byte = ' ';
    return text;
}

}  // namespace tollmere
