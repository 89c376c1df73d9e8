#include "gateway/files/json_escape.h"

#include <cstdio>

#include "gateway/text/gbk.h"

namespace zentor {

std::string JsonEscapeGbk(const std::string& gbk) {
    std::string out;
    out.reserve(gbk.size() + 8);
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (IsGbkLead(c)) {
            if (i + 1 < gbk.size() && IsGbkTrail(static_cast<unsigned char>(gbk[i + 1]))) {
                out.push_back(static_cast<char>(c));
                out.push_back(gbk[++i]);
            } else {
                // Half a character: written raw it would swallow the byte after it (a
                // backslash or the closing quote) when the host decodes the file.
                out.push_back('?');
            }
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
