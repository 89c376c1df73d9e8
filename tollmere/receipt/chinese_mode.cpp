/*
 * Copies the text whole character by whole character and remembers whether Chinese mode is on, so
 * each change between single-byte and double-byte runs adds exactly one command.
 */
#include "tollmere/receipt/chinese_mode.h"

#include "tollmere/base/text.h"
#include "tollmere/receipt/printer_models.h"

namespace tollmere {

std::string wrap_chinese_mode(const Text& model, const std::string& text) {
    if (!printer_model(model).chinese_mode) return text;
    std::string out;
    out.reserve(text.size() + 8);
    bool on = false;
    for (std::size_t i = 0; i < text.size();) {
        // Example: A, one two-byte character, B becomes A, the on command, both bytes, the off
        // command, B.
        const std::size_t bytes = character_bytes(text, i);
        const bool high = static_cast<unsigned char>(text[i]) >= 0x80;
        if (high && !on) out += kChineseModeOn;
        if (!high && on) out += kChineseModeOff;
        on = high;
        out.append(text, i, bytes);
        i += bytes;
    }
    if (on) out += kChineseModeOff;
    return out;
}

}  // namespace tollmere
