#include "gateway/files/json_escape.h"

#include <cstdio>

#include "gateway/text/gbk.h"

namespace zentor {

std::string JsonEscapeGbk(const std::string& gbk) {
    std::string out;
    out.reserve(gbk.size() + 8);
    for (size_t i = 0; i < gbk.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(gbk[i]);
        // Only characters GBK maps go into the file, so any GBK decoder reads it whole. Half a
        // character written raw would swallow the byte after it (a backslash or the closing
        // quote); an unmapped pair becomes one "?" with its trail byte, which a lenient decoder
        // could otherwise take as a backslash of its own.
        switch (GbkUnitAt(gbk, i)) {
            case GbkUnit::kAscii: break;
            case GbkUnit::kEuro: out.push_back(static_cast<char>(c)); continue;
            case GbkUnit::kChar:
                out.append(gbk, i, 2);
                ++i;
                continue;
            case GbkUnit::kUnmappedPair: ++i; [[fallthrough]];
            case GbkUnit::kStray: out.push_back('?'); continue;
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
