#include "tollmere/receipt/chinese_mode.h"

#include "tollmere/receipt/printer_models.h"

namespace tollmere {

std::string wrap_chinese_mode(const Text& model, const std::string& text) {
    if (!printer_model(model).chinese_mode) return text;
    std::string out;
    out.reserve(text.size() + 8);
    bool on = false;
    for (const char c : text) {
        const bool high = static_cast<unsigned char>(c) >= 0x80;
        if (high && !on) out += kChineseModeOn;
        if (!high && on) out += kChineseModeOff;
        on = high;
        out += c;
    }
    if (on) out += kChineseModeOff;
    return out;
}

}  // namespace tollmere
