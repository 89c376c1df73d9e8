/*
 * Byte-wise helpers for fixed-width, GBK-encoded records: trimming, padding or cutting to a width,
 * taking fields by offset, splitting on a separator or on line endings, and strict decimal
 * parsing. Every function works on single bytes and never decodes characters, so a width or an
 * offset counts bytes, and a cut can split a double-byte character.
 */
#include "gateway/text/text_util.h"

#include <limits>


namespace zentor {

// Every byte up to 0x20 is stripped, control bytes included; text that holds only such bytes gives
// an empty string.
std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    return text.substr(b, e - b);
}

std::string PadOrCut(const std::string& text, size_t width) {
    // Example: "ABCDE" at width 3 gives "ABC", and "AB" at width 4 gives "AB  ".
    if (text.size() >= width) return text.substr(0, width);
    return text + std::string(width - text.size(), ' ');
}

std::string Field(const std::string& text, size_t offset, size_t width) {
    if (offset >= text.size()) return {};
    return text.substr(offset, width);
}

// Example: "  a,b c " gives "a" and leaves "b c". The rest is trimmed only by the next call.
std::string CutAt(std::string& text, char sep) {
    text = Trim(text);
    size_t p = text.find(sep);
    if (p == std::string::npos) {
        std::string all = text;
        text.clear();
        return all;
    }
    std::string head = text.substr(0, p);
    text = text.substr(p + 1);
    return head;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        // A CR directly followed by LF ends one line, not two. Example: "a\r\nb\n\nc" gives {"a",
        // "b", "", "c"}.
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    // An ending at the very end adds no empty line after it.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// No separator goes between the lines, so this does not undo SplitLines.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l;
    return all;
}

// "", "-", "+5", " 5" and "1.0" are rejected. `value` is written only on success.
bool ParseDecimal(const std::string& text, long long& value) {
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && text[i] == '-') {
        neg = true;
        ++i;
    }
    if (i == text.size()) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        // The check runs before each step, so v * 10 + 9 can never wrap the unsigned value.
        if (v > (std::numeric_limits<unsigned long long>::max() - 9) / 10) return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + (neg ? 1 : 0);
    if (v > limit) return false;
    // 0 - v wraps in unsigned arithmetic, which yields the two's-complement bit pattern of the
    // negative value.
    value = neg ? static_cast<long long>(0 - v) : static_cast<long long>(v);
    return true;
}

bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

std::string OnOneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

}  // namespace zentor
