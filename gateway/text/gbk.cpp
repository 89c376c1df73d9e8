#include "gateway/text/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// A converter opened once and kept: opening one loads the character set's module, which needs
// a descriptor, and the lines that most need converting are written when descriptors run out.
// One lock per converter, since a converter keeps state between calls.
struct Converter {
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    std::mutex lock;
    iconv_t cd;
};

Converter& ToUtf8() {
    static Converter c("UTF-8", "GBK");
    return c;
}
Converter& ToGbk() {
    static Converter c("GBK", "UTF-8");
    return c;
}

std::string Convert(Converter& converter, const std::string& in) {
    // ASCII reads the same in both encodings, and most of what crosses the edges is ASCII.
    if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return in;
    const std::lock_guard<std::mutex> hold(converter.lock);
    iconv_t cd = converter.cd;
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or unmapped character: mark it and skip it whole, so that its trail
            // byte (which may read as a backslash or a quote) is never taken on its own.
            out.push_back('?');
            const size_t skip = (left >= 2 && IsGbkLead(static_cast<unsigned char>(src[0])) &&
                                 IsGbkTrail(static_cast<unsigned char>(src[1])))
                                    ? 2
                                    : 1;
            src += skip;
            left -= skip;
        }
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, dst - buf);
    return out;
}

// Which lead/trail pairs GBK maps, asked of the converter once.
class PairTable {
public:
    PairTable() {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                char out[8];
                char* src = in;
                char* dst = out;
                size_t left = 2, room = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                valid_[Index(lead, trail)] = IsGbkTrail(static_cast<unsigned char>(trail)) &&
                                             iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) &&
                                             left == 0;
            }
        }
        iconv_close(cd);
    }
    bool valid(unsigned char lead, unsigned char trail) const {
        return IsGbkLead(lead) && trail >= 0x40 && trail <= 0xFE && valid_[Index(lead, trail)];
    }

private:
    static size_t Index(int lead, int trail) { return static_cast<size_t>((lead - 0x81) * 0xBF + (trail - 0x40)); }
    bool valid_[0x7E * 0xBF] = {};
};

}  // namespace

bool IsGbkChar(unsigned char lead, unsigned char trail) {
    static const PairTable table;
    return table.valid(lead, trail);
}

GbkUnit GbkUnitAt(const std::string& bytes, size_t at) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80) return GbkUnit::kAscii;
    if (c == kGbkEuro) return GbkUnit::kEuro;
    if (!IsGbkLead(c) || at + 1 >= bytes.size()) return GbkUnit::kStray;
    const unsigned char trail = static_cast<unsigned char>(bytes[at + 1]);
    if (!IsGbkTrail(trail)) return GbkUnit::kStray;
    return IsGbkChar(c, trail) ? GbkUnit::kChar : GbkUnit::kUnmappedPair;
}

std::string ReplaceNonGbk(const std::string& bytes) {
    std::string out = bytes;
    for (size_t i = 0; i < out.size(); ++i) {
        switch (GbkUnitAt(out, i)) {
            case GbkUnit::kAscii: case GbkUnit::kEuro: break;
            case GbkUnit::kChar: ++i; break;
            case GbkUnit::kUnmappedPair: out[i] = '?'; out[++i] = '?'; break;
            case GbkUnit::kStray: out[i] = '?'; break;
        }
    }
    return out;
}

std::string PadOrCutWhole(const std::string& gbk, size_t width) {
    std::string out = PadOrCut(gbk, width);
    if (gbk.size() <= width) return out;
    size_t at = 0;
    while (at < width) {
        const GbkUnit unit = GbkUnitAt(gbk, at);
        at += unit == GbkUnit::kChar || unit == GbkUnit::kUnmappedPair ? 2 : 1;
    }
    if (at > width) out[width - 1] = '?';
    return out;
}

std::string GbkToUtf8(const std::string& gbk) { return Convert(ToUtf8(), gbk); }
std::string Utf8ToGbk(const std::string& utf8) { return Convert(ToGbk(), utf8); }

void OpenConverters() {
    (void)ToUtf8();
    (void)ToGbk();
    (void)IsGbkChar(0xB0, 0xA1);
}

}  // namespace zentor
