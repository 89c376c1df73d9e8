/*
 * Rewrites Transact-SQL into SQLite's form by splitting the text into tokens, editing their texts
 * in place and joining them back. Blanks and comments stay as tokens, so the output keeps the
 * input's layout. Each literal is one token, so its contents are never rewritten. A first pass
 * handles single words and the + operator; a second rewrites each select, nested ones included,
 * within the bounds scope_end finds. Tokens are only emptied or extended, never inserted or
 * removed, so indices stay valid.
 */
#include "tollmere/runtime/sql_dialect.h"

#include <vector>

#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

// Space and Comment are filler that next and prev skip; String is a single-quoted literal, and
// Quoted is a double-quoted or bracketed name.
enum class Tok { Space, Comment, String, Quoted, Word, Number, Punct };

struct Token {
    Tok kind;
    std::string text;
};

// Bytes of 0x80 and above count, so UTF-8 names stay whole; '@' makes @@identity a single word.
bool word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
           c == '@' || c == '$' || c >= 0x80;
}

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t start = i;
        Tok kind;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
            kind = Tok::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            kind = Tok::Comment;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            kind = Tok::Comment;
        } else if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : char(c);
            ++i;
            // A doubled quote stays inside the literal, brackets have no doubling, and an unclosed
            // literal takes the rest of the text.
            while (i < n) {
                if (s[i] == close) {
                    if (close != ']' && i + 1 < n && s[i + 1] == close) {
                        i += 2;  // doubled quote inside
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == '\'' ? Tok::String : Tok::Quoted;
        } else if (c >= '0' && c <= '9') {
            while (i < n && (word_byte(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            // A number also takes word bytes and dots, so 12.5 and 1e5 are each one token.
            kind = Tok::Number;
        } else if (word_byte(c)) {
            while (i < n && word_byte(static_cast<unsigned char>(s[i]))) ++i;
            kind = Tok::Word;
        } else {
            // Any other byte is a one-byte token, so <= comes out as '<' followed by '='.
            ++i;
            kind = Tok::Punct;
        }
        out.push_back({kind, s.substr(start, i - start)});
    }
    return out;
}

bool is_word(const Token& t, const char* w) { return t.kind == Tok::Word && lower(t.text) == w; }
bool is_punct(const Token& t, char c) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c; }
bool filler(const Token& t) { return t.kind == Tok::Space || t.kind == Tok::Comment; }

// Index of the next token that is not blank or comment, or tokens.size().
std::size_t next(const std::vector<Token>& t, std::size_t i) {
    while (i < t.size() && filler(t[i])) ++i;
    return i;
}
// Index of the previous token that is not blank or comment, or npos.
std::size_t prev(const std::vector<Token>& t, std::size_t i) {
    while (i > 0) {
        --i;
        if (!filler(t[i])) return i;
    }
    return std::string::npos;
}

// Maps a datediff unit word to the quoted unit the back end takes; nullptr leaves an unknown unit
// as written.
const char* unit_of(const std::string& word) {
    std::string w = lower(word);
    if (w == "mi" || w == "n" || w == "minute") return "'mi'";
    if (w == "hh" || w == "hour") return "'hh'";
    if (w == "dd" || w == "d" || w == "day") return "'dd'";
    if (w == "ss" || w == "s" || w == "second") return "'ss'";
    return nullptr;
}

// The end of the select that starts at `i`: the ")" closing its parenthesis, a ";" or the end.
std::size_t scope_end(const std::vector<Token>& t, std::size_t i) {
    // Depth counts parentheses opened after the select. A ')' at depth 0 closes the parenthesis
    // around a subquery, while a ';' ends the select only outside parentheses.
    int depth = 0;
    for (std::size_t j = i + 1; j < t.size(); ++j) {
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')') && depth-- == 0) return j;
        if (is_punct(t[j], ';') && depth == 0) return j;
    }
    return t.size();
}

void rewrite_select(std::vector<Token>& t, std::size_t sel) {
    std::size_t end = scope_end(t, sel);
    std::size_t i = next(t, sel + 1);
    std::string limit_text;
    if (i < end && (is_word(t[i], "distinct") || is_word(t[i], "all"))) i = next(t, i + 1);
    // top N: dropped here, LIMIT N at the end of this select.
    if (i < end && is_word(t[i], "top")) {
        std::size_t num = next(t, i + 1);
        if (num < end && t[num].kind == Tok::Number) {
            std::string limit = t[num].text;
            std::size_t after = next(t, num + 1);
            // Empties TOP, the number and the filler up to the first select item.
            for (std::size_t k = i; k < after; ++k) t[k].text.clear();
            limit_text = " LIMIT " + limit;
            i = after;
        }
    }
    // Select items: "alias" = expr becomes expr AS "alias".
    int depth = 0;
    // A comma, FROM or INTO at depth 0 ends an item; only a comma lets the walk continue to the
    // next one.
    std::size_t item = i;
    for (std::size_t j = i; j <= end; ++j) {
        bool boundary = j == end || (depth == 0 && (is_punct(t[j], ',') || is_word(t[j], "from") ||
                                                    is_word(t[j], "into")));
        if (j < end && is_punct(t[j], '(')) ++depth;
        if (j < end && is_punct(t[j], ')')) --depth;
        if (!boundary) continue;
        std::size_t name = next(t, item);
        std::size_t eq = name < j ? next(t, name + 1) : j;
        // Only a double-quoted name followed by a single '=' is rewritten; '==' is left alone.
        // Example: "n" = count(*) from t empties "n", '=' and the blanks, then appends AS "n" to
        // ')', giving count(*) AS "n" from t.
        if (name < j && t[name].kind == Tok::Quoted && t[name].text[0] == '"' && eq < j && is_punct(t[eq], '=') &&
            !(eq + 1 < j && is_punct(t[eq + 1], '='))) {
            std::size_t last = prev(t, j);
            std::string alias = t[name].text;
            for (std::size_t k = name, stop = next(t, eq + 1); k < stop; ++k) t[k].text.clear();
            t[last].text += " AS " + alias;
        }
        if (j == end || !is_punct(t[j], ',')) break;
        item = j + 1;
    }
    if (!limit_text.empty()) {
        // Example: select top 5 a from t becomes select a from t LIMIT 5. Inside parentheses, the
        // limit lands before the closing ')'.
        std::size_t last = prev(t, end);
        if (last != std::string::npos) t[last].text += limit_text;
    }
}

}  // namespace

std::string translate_tsql(const std::string& sql) {
    std::vector<Token> t = tokenize(sql);
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Requiring a following '(' for isnull and datediff leaves columns with those names alone.
        if (t[i].kind == Tok::Word) {
            std::size_t open = next(t, i + 1);
            bool call = open < t.size() && is_punct(t[open], '(');
            if (is_word(t[i], "@@identity")) {
                t[i].text = "last_insert_rowid()";
            } else if (call && is_word(t[i], "isnull")) {
                t[i].text = "ifnull";
            } else if (call && is_word(t[i], "datediff")) {
                std::size_t unit = next(t, open + 1);
                if (unit < t.size() && t[unit].kind == Tok::Word)
                    if (const char* u = unit_of(t[unit].text)) t[unit].text = u;
            } else if (is_word(t[i], "insert")) {
                // Example: INSERT orders (a) gains INTO; INTO already present, or SQLite's INSERT
                // OR forms, are left alone.
                std::size_t target = next(t, i + 1);
                if (target < t.size() && (t[target].kind == Tok::Word || t[target].kind == Tok::Quoted) &&
                    !is_word(t[target], "into") && !is_word(t[target], "or"))
                    t[i].text += " INTO";
            }
        } else if (is_punct(t[i], '+')) {
            // A '+' becomes || when either neighbour, past filler, is a string literal: in 'a' + b
            // + c, only the first '+' changes.
            std::size_t before = prev(t, i), after = next(t, i + 1);
            if ((before != std::string::npos && t[before].kind == Tok::String) ||
                (after < t.size() && t[after].kind == Tok::String))
                t[i].text = "||";
        }
    }
    // Runs after the word pass; each select, outer or nested, gets its own call bounded by
    // scope_end.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (is_word(t[i], "select")) rewrite_select(t, i);
    std::string out;
    for (const Token& tok : t) out += tok.text;
    return out;
}

}  // namespace tollmere
