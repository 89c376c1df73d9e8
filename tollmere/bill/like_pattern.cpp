#include "tollmere/bill/like_pattern.h"

#include <string>

#include "tollmere/base/text.h"

namespace tollmere {

Text like_literal(const Text& value) {
    if (value.is_null()) return value;
    std::string in = value.value();
    while (!in.empty() && in.back() == ' ') in.pop_back();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(in[i]);
        if (character_bytes(in, i) == 2) {
            out += in.substr(i++, 2);
            continue;
        }
        if (byte == '%' || byte == '_' || byte == '[' || byte == '\\') out += '\\';
        out += in[i];
    }
    return Text(out);
}

std::string like_column(const std::string& column) { return "rtrim ( " + column + " )"; }

}  // namespace tollmere
