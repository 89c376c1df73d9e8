/*
 * Registers SQL functions on an SQLite connection that give +, arithmetic operands, division and
 * LIKE the server's meanings. Each function reads numbers through number_of and fails the whole
 * statement with sqlite3_result_error when an operand is no number. A NULL argument gives NULL.
 * Error texts are built in GBK and converted to UTF-8, the encoding the connection holds. like_fn
 * hands the pattern to like_match, which walks it one element at a time through element_matches
 * and backtracks to the last %.
 */
#include "tollmere/database/sqlite_operators.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/base/value.h"

namespace tollmere {
namespace {

// A BLOB counts as text, so two BLOB operands of + join as strings.
bool is_text(sqlite3_value* v) {
    int type = sqlite3_value_type(v);
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

std::string text_of(sqlite3_value* v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // The length comes from sqlite3_value_bytes, so embedded zero bytes are kept; a null text
    // pointer gives an empty string.
    return std::string(p ? p : "", std::size_t(sqlite3_value_bytes(v)));
}

// A number on its own or a text that holds one (is_number: blanks, a sign, digits, a point);
// false for a text that is no number, which the server refuses rather than reading as 0.
struct Number {
    bool whole;
    sqlite3_int64 i;
    double d;
};
// Text is trimmed and tried whole as an integer, then as a double: " 12 " gives whole 12, and
// "1.5" stops strtoll at '.' and so reads as 1.5.
bool number_of(sqlite3_value* v, Number& n) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        n = {true, sqlite3_value_int64(v), 0};
        return true;
    }
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        n = {false, 0, sqlite3_value_double(v)};
        return true;
    }
    std::string s = text_of(v);
    if (!is_number(s)) return false;
    s = trim(s);
    char* end = nullptr;
    errno = 0;
    long long i = std::strtoll(s.c_str(), &end, 10);
    // An integer too large for 64 bits sets errno, so it falls through to strtod and comes back as
    // a double.
    if (errno == 0 && end && *end == '\0') {
        n = {true, i, 0};
        return true;
    }
    double d = std::strtod(s.c_str(), &end);
    // strtod must also consume every character, and an infinite result is refused.
    if (end && *end == '\0' && std::isfinite(d)) {
        n = {false, 0, d};
        return true;
    }
    return false;
}

void plus_fn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Two texts join rather than add: '12' + '3' gives '123'.
    if (is_text(argv[0]) && is_text(argv[1])) {
        std::string joined = text_of(argv[0]) + text_of(argv[1]);
        sqlite3_result_text(ctx, joined.data(), int(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    // A text beside a number must hold a number: '12' + 3 gives 15, while 'x' + 3 fails the
    // statement.
    Number a, b;
    for (int k = 0; k < 2; ++k) {
        if (!number_of(argv[k], k == 0 ? a : b)) {
            const std::string msg = gbk_to_utf8(not_a_number(utf8_to_gbk(text_of(argv[k]))));
            sqlite3_result_error(ctx, msg.c_str(), -1);
            return;
        }
    }
    if (a.whole && b.whole) {
        sqlite3_int64 sum;
        // Only a sum of two integers can overflow here; it fails the statement instead of
        // wrapping.
        if (__builtin_add_overflow(a.i, b.i, &sum)) {
            sqlite3_result_error(ctx, gbk_to_utf8("算术运算溢出").c_str(), -1);
            return;
        }
        sqlite3_result_int64(ctx, sum);
        return;
    }
    // Any real operand makes the sum real: 1 + 0.5 gives 1.5.
    sqlite3_result_double(ctx, (a.whole ? double(a.i) : a.d) + (b.whole ? double(b.i) : b.d));
}

// An operand of arithmetic or of sum() and avg(): a number or NULL as it is, a text that holds
// a number as that number; any other text fails the statement, where SQLite would take the
// digits in front of it ('28x' as 28, 'abc' as 0).
void number_fn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    // A number or NULL is returned unchanged; only a text operand is read.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL) {
        sqlite3_result_value(ctx, v);
        return;
    }
    Number n;
    if (!number_of(v, n)) {
        const std::string msg = gbk_to_utf8(not_a_number(utf8_to_gbk(text_of(v))));
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    if (n.whole)
        sqlite3_result_int64(ctx, n.i);
    else
        sqlite3_result_double(ctx, n.d);
}

void divisor_fn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_NULL) {
        Number n;
        // Only an operand that reads as zero (0, 0.0 or '0') fails. Anything else, including a
        // text that is no number, passes through unchanged.
        if (number_of(v, n) ? (n.whole ? n.i == 0 : n.d == 0.0) : false) {
            sqlite3_result_error(ctx, gbk_to_utf8("除数为零").c_str(), -1);
            return;
        }
    }
    sqlite3_result_value(ctx, v);
}

// One UTF-8 character from p (advancing it); malformed bytes count one each.
unsigned next_char(const unsigned char*& p, const unsigned char* end) {
    unsigned c = *p++;
    // The lead byte gives the count of continuation bytes. A stray continuation byte (0x80 to
    // 0xBF) returns as itself.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0) return c;
    unsigned cp = c & (0x3F >> extra);
    // The loop stops at the first byte that is not a continuation, so a truncated sequence yields
    // only the bits read so far.
    for (int k = 0; k < extra && p < end && (*p & 0xC0) == 0x80; ++k) cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

// Only ASCII letters fold, so other scripts compare case-sensitively.
unsigned fold(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

struct Pattern {
    const unsigned char* p;
    const unsigned char* end;
    int escape;  // -1 without
};

// Does the one-character element at `at` match `c`? Moves `at` past the element.
bool element_matches(Pattern& pat, const unsigned char*& at, unsigned c) {
    unsigned e = next_char(at, pat.end);
    // The escape makes the next character literal. An escape at the pattern's end falls through to
    // the checks below.
    if (pat.escape >= 0 && e == unsigned(pat.escape) && at < pat.end) return fold(next_char(at, pat.end)) == fold(c);
    if (e == '_') return true;
    if (e == '[') {
        // a class: [abc], [a-f], [^x]; an unclosed "[" stands for itself
        const unsigned char* q = at;
        // A ']' right after '[' or '[^' is a member, not the close: "[]a]" matches ']' or 'a'.
        bool negate = q < pat.end && *q == '^';
        if (negate) ++q;
        bool hit = false, closed = false;
        bool first = true;
        while (q < pat.end) {
            if (*q == ']' && !first) {
                ++q;
                closed = true;
                break;
            }
            first = false;
            unsigned lo = next_char(q, pat.end);
            unsigned hi = lo;
            // A '-' just before ']' is literal, so "[a-]" matches 'a' or '-'.
            if (q + 1 < pat.end && *q == '-' && q[1] != ']') {
                ++q;
                hi = next_char(q, pat.end);
            }
            // For c = 'B' and class [a-f], folding gives 'b', which lies in the range.
            if (fold(c) >= fold(lo) && fold(c) <= fold(hi)) hit = true;
            if (c >= lo && c <= hi) hit = true;
        }
        // `at` is not moved, so the rest of an unclosed class is matched as ordinary elements.
        if (!closed) return c == '[';
        at = q;
        return hit != negate;
    }
    return fold(e) == fold(c);
}

bool like_match(Pattern pat, const unsigned char* s, const unsigned char* s_end) {
    const unsigned char* p = pat.p;
    const unsigned char* star_p = nullptr;
    const unsigned char* star_s = nullptr;
    // For pattern "%b" and value "abb", 'a' fails against 'b', so the % takes 'a'. The first 'b'
    // then matches with text still left, so the % takes one more and the last 'b' matches.
    while (s < s_end) {
        if (p < pat.end && *p == '%') {
            while (p < pat.end && *p == '%') ++p;
            star_p = p;
            star_s = s;
            continue;
        }
        const unsigned char* s_next = s;
        unsigned c = next_char(s_next, s_end);
        const unsigned char* p_next = p;
        if (p < pat.end && element_matches(pat, p_next, c)) {
            p = p_next;
            s = s_next;
            continue;
        }
        if (!star_p) return false;
        // let the last % take one more character
        next_char(star_s, s_end);
        s = star_s;
        p = star_p;
    }
    while (p < pat.end && *p == '%') ++p;
    return p == pat.end;
}

// like(pattern, value [, escape]): SQLite calls this for every "value LIKE pattern".
void like_fn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Any NULL argument, the escape included, makes the result NULL.
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    int escape = -1;
    if (argc == 3) {
        std::string e = text_of(argv[2]);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.data());
        if (e.empty()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // Only the escape text's first character is used.
        escape = int(next_char(p, p + e.size()));
    }
    std::string pattern = text_of(argv[0]), value = text_of(argv[1]);
    auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    auto* s = reinterpret_cast<const unsigned char*>(value.data());
    // The pattern comes first because SQLite calls like(Y, X) for "X LIKE Y".
    sqlite3_result_int(ctx, like_match({p, p + pattern.size(), escape}, s, s + value.size()) ? 1 : 0);
}

}  // namespace

bool register_server_operators(sqlite3* db) {
    // SQLITE_DETERMINISTIC tells SQLite that the same arguments always give the same result.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering like with two and with three arguments replaces SQLite's own LIKE, both without
    // and with ESCAPE. The && chain stops at the first registration that fails.
    return sqlite3_create_function_v2(db, "tsql_plus", 2, flags, nullptr, plus_fn, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(db, "tsql_divisor", 1, flags, nullptr, divisor_fn, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "tsql_number", 1, flags, nullptr, number_fn, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 2, flags, nullptr, like_fn, nullptr, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(db, "like", 3, flags, nullptr, like_fn, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace tollmere
