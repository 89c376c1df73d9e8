#include "gateway/files/json_escape.h"

#include <cstdio>

#include "gateway/text/gbk.h"

namespace zentor {

std::string JsonEscapeGbk(const std::string& gbk) {
    std::string out;
    out.reserve(gbk.size() + 8);
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x80) {
            // Only characters GBK maps go into the file, so any GBK decoder reads it whole.
            // Half a character written raw would swallow the byte after it (a backslash or
            // the closing quote); an unmapped pair becomes one "?" with its trail byte, which
            // a lenient decoder could otherwise take as a backslash of its own.
            const bool pair = IsGbkLead(c) && i + 1 < gbk.size() && IsGbkTrail(static_cast<unsigned char>(gbk[i + 1]));
            if (pair && IsGbkChar(c, static_cast<unsigned char>(gbk[i + 1]))) {
                out.push_back(static_cast<char>(c));
                out.push_back(gbk[i + 1]);
            } else {
                out.push_back('?');
            }
            if (pair) ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

}  // namespace zentor
