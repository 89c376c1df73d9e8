#include "tollmere/base/charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tollmere {
namespace {

// The bytes of the whole UTF-8 character at p (at most `left` bytes there), or 1 when p does not
// begin one: a stray or cut-off lead byte stands alone, and the bytes after it are read afresh.
std::size_t utf8_length(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    const std::size_t n = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 1;
    if (n == 1 || n > left) return 1;
    // The second byte's range is narrower after these leads (no overlong forms, no surrogates).
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < low || p[1] > high) return 1;
    for (std::size_t k = 2; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80) return 1;
    return n;
}

std::string convert(const std::string& in, const char* to, const char* from, bool from_utf8) {
    if (in.empty()) return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    char buf[1024];
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, std::size_t(dst - buf));
        if (rc == std::size_t(-1)) {
            if (errno == E2BIG) continue;
            // An unconvertible or cut-off sequence: one "?" in its place, then go on.
            const std::size_t skip = from_utf8 ? utf8_length(reinterpret_cast<const unsigned char*>(src), left) : 1;
            src += skip;
            left -= skip;
            out += '?';
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string gbk_to_utf8(const std::string& gbk) { return convert(gbk, "UTF-8", "GBK", false); }
std::string utf8_to_gbk(const std::string& utf8) { return convert(utf8, "GBK", "UTF-8", true); }

}  // namespace tollmere
