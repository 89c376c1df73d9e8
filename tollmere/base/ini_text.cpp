#include "tollmere/base/ini_text.h"

#include <cstdint>
#include <string_view>

#include "tollmere/base/charset.h"

namespace tollmere {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 after its mark, as UTF-8. A unit without its pair, or an odd byte at the end, becomes
// U+FFFD, which no charset of ours holds: a "?" in the end, as any unconvertible character.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
    const auto unit = [&](std::size_t at) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return little_endian ? a | (b << 8) : (a << 8) | b;
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t u = unit(at);
        if (u >= 0xD800 && u <= 0xDBFF && at + 3 < bytes.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    if (at < bytes.size()) append_utf8(out, kReplacement);
    return out;
}

// Whether the bytes are valid UTF-8 holding a character from U+0800 up (Chinese among them). A
// GBK pair often reads as a valid two-byte UTF-8 character (a Latin, Greek or Cyrillic letter),
// but GBK text that also reads as a run of three-byte characters, throughout, is a rare chance.
bool wide_utf8(std::string_view bytes) {
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = lead < 0x80                   ? 1
                              : lead >= 0xC2 && lead <= 0xDF ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                             : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        if (n > 1) {
            // The second byte's range is narrower after these leads (no overlong forms, no
            // surrogates, nothing past U+10FFFF).
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high) return false;
            for (std::size_t k = 2; k < n; ++k)
                if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        wide = wide || n >= 3;
        i += n;
    }
    return wide;
}

// Every line end as one LF, said where it was not LF or CR LF. No GBK or UTF-8 character holds
// a CR or LF byte, so a byte walk cannot cut one.
std::string one_line_end(const std::string& text, std::vector<IniReading>& readings) {
    std::string out;
    out.reserve(text.size());
    bool lone_cr = false, cr_cr_lf = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            cr_cr_lf = true;
            i += 2;
        } else {
            lone_cr = true;
        }
        out += '\n';
    }
    if (lone_cr) readings.push_back(IniReading::LoneCrLineEnds);
    if (cr_cr_lf) readings.push_back(IniReading::CrCrLfLineEnds);
    return out;
}

}  // namespace

IniText ini_text(const std::string& bytes, IniFile::Charset charset) {
    IniText read;
    const std::string_view view(bytes);
    const auto wanted = [&](const std::string& utf8) { return charset == IniFile::Charset::Gbk ? utf8_to_gbk(utf8) : utf8; };
    std::string text;
    if (view.starts_with(kUtf16LeMark) || view.starts_with(kUtf16BeMark)) {
        read.readings.push_back(IniReading::Utf16);
        text = wanted(utf16_to_utf8(view.substr(2), view.starts_with(kUtf16LeMark)));
    } else if (view.starts_with(kUtf8Mark)) {
        text = wanted(bytes.substr(kUtf8Mark.size()));
    } else if (charset == IniFile::Charset::Gbk && wide_utf8(view)) {
        read.readings.push_back(IniReading::Utf8WithoutMark);
        text = utf8_to_gbk(bytes);
    } else {
        text = bytes;
    }
    read.text = one_line_end(text, read.readings);
    return read;
}

std::string ini_reading_text(IniReading reading) {
    switch (reading) {
        case IniReading::Utf16: return "是UTF-16编码,已转换后读取";
        case IniReading::Utf8WithoutMark: return "是UTF-8编码而不是GBK,已按UTF-8读取";
        case IniReading::LoneCrLineEnds: return "的行以单独的CR结尾,已按行读取";
        case IniReading::CrCrLfLineEnds: return "的行以CR CR LF结尾,多余的CR已去掉";
    }
    return "";
}

}  // namespace tollmere
