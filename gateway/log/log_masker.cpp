/*
 * Joins the lines, copies the text through a quote-aware scan that replaces the value after a "PW"
 * or "CardPW" key, then splits the result back at each newline; an empty input gives an empty
 * result.
 */
#include "gateway/log/log_masker.h"

#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// Index just past the closing quote of the string that opens at `i`.
size_t StringEnd(const std::string& s, size_t i) {
    for (++i; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A GBK lead byte takes its trail byte with it, so a trail byte that equals a quote or a
        // backslash neither ends nor escapes the string.
        if (IsGbkLead(c) && i + 1 < s.size()) {
            ++i;
        } else if (c == '\\') {
            ++i;
        } else if (c == '"') {
            return i + 1;
        }
    }
    // An unclosed string runs to the end of the text.
    return s.size();
}

size_t SkipSpace(const std::string& s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    return i;
}

bool IsSecretKey(const std::string& token) { return token == "\"PW\"" || token == "\"CardPW\""; }

}  // namespace

std::vector<std::string> MaskPasswords(const std::vector<std::string>& lines) {
    // Lines are joined with '\n' so that a value on the line after its key is found too.
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '"') {
            out.push_back(s[i++]);
            continue;
        }
        size_t end = StringEnd(s, i);
        std::string token = s.substr(i, end - i);
        out += token;
        i = end;
        size_t colon = SkipSpace(s, i);
        if (!IsSecretKey(token) || colon >= s.size() || s[colon] != ':') continue;
        size_t v = SkipSpace(s, colon + 1);
        out += s.substr(i, v - i);
        if (v < s.size() && s[v] == '"') {
            size_t vend = StringEnd(s, v);
            out += std::string("\"") + kMaskedValue + "\"";
            i = vend;
        } else {
            // An unquoted value, such as a number, is masked up to the next comma, brace or line
            // break; an empty one stays empty.
            size_t vend = v;
            while (vend < s.size() && s[vend] != ',' && s[vend] != '}' && s[vend] != '\n') ++vend;
            if (vend > v) out += kMaskedValue;
            i = vend;
        }
    }
    std::vector<std::string> result;
    size_t start = 0;
    for (;;) {
        size_t nl = out.find('\n', start);
        result.push_back(out.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Without this an empty input would yield one empty line, since the split always pushes at
    // least one piece.
    if (lines.empty()) result.clear();
    return result;
}

}  // namespace zentor
