/*
 * Converts text between GBK and UTF-8 with iconv, both directions sharing one routine. The routine
 * pushes the input through a fixed buffer, appending each filled chunk, and puts a single '?' in
 * place of each sequence iconv refuses before carrying on. As a result, bad input shortens nothing
 * else, and only a conversion iconv cannot open throws.
 */
#include "tollmere/runtime/charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tollmere {
namespace {

// Length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // Lead bytes F5 to FF, like 80 to C1 below, never start a valid sequence, so each counts as
    // one stray byte.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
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
            // E2BIG only means the buffer filled; its part was appended above, so looping with a
            // fresh buffer resumes where iconv stopped.
            if (errno == E2BIG) continue;
            // An unconvertible or cut-off sequence: one "?" in its place, then go on.
            std::size_t skip = from_utf8 ? utf8_length(static_cast<unsigned char>(*src)) : 1;
            if (skip > left) skip = left;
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
