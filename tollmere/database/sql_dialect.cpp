#include "tollmere/database/sql_dialect.h"

#include <optional>
#include <set>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/nesting.h"
#include "tollmere/base/text.h"

namespace tollmere {
namespace {

enum class Tok { Space, Comment, String, Quoted, Word, Number, Punct };

// A token and what the rewrites put around it: pre + text + close + post. Operator calls close
// before an alias or a LIMIT that follows the same token.
struct Token {
    Tok kind;
    std::string text;
    std::string pre, close, post;
};
using Tokens = std::vector<Token>;

constexpr std::size_t npos = std::string::npos;

bool word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
           c == '@' || c == '$' || c >= 0x80;
}

Tokens tokenize(const std::string& s) {
    Tokens out;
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
            i = e == npos ? n : e + 2;
            kind = Tok::Comment;
        } else if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : char(c);
            ++i;
            while (i < n) {
                if (character_bytes(s, i) == 2) {  // a trail byte may look like "]"
                    i += 2;
                    continue;
                }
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
            while (i < n && (word_byte(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
                // 1e+5: the sign belongs to the exponent, not to an addition
                if ((s[i] == 'e' || s[i] == 'E') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-')) ++i;
                ++i;
            }
            kind = Tok::Number;
        } else if (word_byte(c)) {
            while (i < n && word_byte(static_cast<unsigned char>(s[i]))) i += character_bytes(s, i);
            kind = Tok::Word;
        } else {
            ++i;
            kind = Tok::Punct;
        }
        out.push_back({kind, s.substr(start, i - start), {}, {}, {}});
    }
    return out;
}

std::string emit(const Tokens& t, std::size_t from = 0, std::size_t to = npos) {
    std::string out;
    for (std::size_t i = from; i < std::min(to, t.size()); ++i) out += t[i].pre + t[i].text + t[i].close + t[i].post;
    return out;
}

bool is_word(const Token& t, const char* w) { return t.kind == Tok::Word && lower(t.text) == w; }
bool is_punct(const Token& t, char c) { return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == c; }
bool filler(const Token& t) { return t.kind == Tok::Space || t.kind == Tok::Comment; }
void erase(Token& t) {
    t.kind = Tok::Space;
    t.text.clear();
}

// Index of the next token that is not blank or comment, or t.size().
std::size_t next(const Tokens& t, std::size_t i) {
    while (i < t.size() && filler(t[i])) ++i;
    return i;
}
// Index of the previous token that is not blank or comment, or npos.
std::size_t prev(const Tokens& t, std::size_t i) {
    while (i > 0 && i != npos) {
        --i;
        if (!filler(t[i])) return i;
    }
    return npos;
}
// The ")" matching the "(" at `open`, or t.size().
std::size_t matching(const Tokens& t, std::size_t open) {
    int depth = 0;
    for (std::size_t j = open; j < t.size(); ++j) {
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')') && --depth == 0) return j;
    }
    return t.size();
}

const std::set<std::string>& keywords() {
    static const std::set<std::string> k = {
        "select", "from",   "where",  "and",    "or",     "not",    "as",      "on",     "join",  "inner",
        "left",   "right",  "outer",  "cross",  "full",   "group",  "order",   "by",     "having", "union",
        "all",    "except", "intersect", "distinct", "top", "into",  "values",  "set",    "case",  "when",
        "then",   "else",   "end",    "is",     "in",     "like",   "between", "exists", "escape", "asc",
        "desc",   "insert", "update", "delete", "with",   "limit",  "offset",  "collate", "glob", "create",
        "table",  "index",  "drop",   "alter",  "primary", "key",   "default", "references", "unique", "check"};
    return k;
}
bool keyword(const Token& t) { return t.kind == Tok::Word && keywords().count(lower(t.text)) > 0; }
bool name_token(const Token& t) { return (t.kind == Tok::Word && !keyword(t)) || t.kind == Tok::Quoted; }

// A name as the server compares it: brackets and quotes off, case ignored.
std::string bare(const Token& t) {
    if (t.kind == Tok::Quoted && t.text.size() >= 2) return lower(t.text.substr(1, t.text.size() - 2));
    return lower(t.text);
}

const char* unit_of(const std::string& word) {
    std::string w = lower(word);
    if (w == "mi" || w == "n" || w == "minute") return "'mi'";
    if (w == "hh" || w == "hour") return "'hh'";
    if (w == "dd" || w == "d" || w == "day") return "'dd'";
    if (w == "ss" || w == "s" || w == "second") return "'ss'";
    return nullptr;
}

// ---- UPDATE ... FROM and DELETE forms --------------------------------------------------------

// A table of a FROM list: its name token, its alias token (npos without), and where it ends.
struct FromItem {
    std::size_t begin, end;  // the whole item, a comma to the next
    std::size_t table = npos, alias = npos, after = npos;
};

// The next depth-0 keyword among `words` in [from, to), or `to`.
std::size_t find_top(const Tokens& t, std::size_t from, std::size_t to, std::initializer_list<const char*> words) {
    int depth = 0;
    for (std::size_t j = from; j < to; ++j) {
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')')) --depth;
        if (depth != 0) continue;
        for (const char* w : words)
            if (is_word(t[j], w)) return j;
        if (is_punct(t[j], ';')) return j;
    }
    return to;
}

// The items of a FROM list in [from, to). An owner's dot with no table after it is refused:
// `form` names the statement in the error.
std::vector<FromItem> from_items(const Tokens& t, std::size_t from, std::size_t to, const char* form,
                                 std::string& error) {
    std::vector<FromItem> items;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t j = from; j <= to; ++j) {
        if (j < to && is_punct(t[j], '(')) ++depth;
        if (j < to && is_punct(t[j], ')')) --depth;
        if (j < to && !(depth == 0 && is_punct(t[j], ','))) continue;
        FromItem item{start, j};
        std::size_t k = next(t, start);
        if (k < j && name_token(t[k])) {
            std::size_t dot = next(t, k + 1);
            if (dot < j && is_punct(t[dot], '.')) {  // owner.table
                const std::size_t owner = k;
                k = next(t, dot + 1);
                if (k >= j || !name_token(t[k])) {
                    error = std::string(form) + gbk_to_utf8(":") + t[owner].text + gbk_to_utf8("之后缺少表名");
                    return {};
                }
            }
            item.table = k;
            std::size_t a = next(t, k + 1);
            if (a < j && is_word(t[a], "as")) a = next(t, a + 1);
            if (a < j && name_token(t[a]) && !is_word(t[a], "with")) {
                item.alias = a;
                a = next(t, a + 1);
            }
            item.after = a;
        }
        items.push_back(item);
        start = j + 1;
    }
    return items;
}

// The one item that names the target (by its alias, or by its table when it has none).
std::optional<std::size_t> target_item(const Tokens& t, const std::vector<FromItem>& items, const std::string& name,
                                       std::string& error) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FromItem& it = items[i];
        if (it.table == npos) continue;
        bool hit = it.alias != npos ? bare(t[it.alias]) == name : bare(t[it.table]) == name;
        if (!hit) continue;
        if (found) {
            error = gbk_to_utf8("目标表") + name + gbk_to_utf8("在FROM中出现两次");
            return std::nullopt;
        }
        found = i;
    }
    return found;
}

// SET a.col = ...: SQLite names the column alone; a qualifier must be the target's.
bool strip_set_qualifiers(Tokens& t, std::size_t from, std::size_t to, const std::set<std::string>& names,
                          std::string& error) {
    int depth = 0;
    bool start = true;
    for (std::size_t j = from; j < to; ++j) {
        if (filler(t[j])) continue;
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')')) --depth;
        if (start) {
            start = false;
            std::size_t dot = next(t, j + 1);
            if (name_token(t[j]) && dot < to && is_punct(t[dot], '.')) {
                if (!names.count(bare(t[j]))) {
                    error = gbk_to_utf8("UPDATE修改了") + t[j].text + gbk_to_utf8("的列,而不是目标表的列");
                    return false;
                }
                for (std::size_t k = j; k <= dot; ++k) erase(t[k]);
            }
        }
        if (depth == 0 && is_punct(t[j], ',')) start = true;
    }
    return true;
}

// The target named inside a join of the FROM list, where no rewrite keeps its meaning.
bool named_in(const Tokens& t, std::size_t from, std::size_t to, const std::string& name) {
    for (std::size_t j = from; j < to; ++j)
        if (name_token(t[j]) && bare(t[j]) == name) return true;
    return false;
}

std::optional<std::string> rewrite_update(Tokens& t, std::string& error) {
    std::size_t u = next(t, 0);
    if (u >= t.size() || !is_word(t[u], "update")) return std::nullopt;
    std::size_t tgt = next(t, u + 1);
    if (tgt >= t.size() || !name_token(t[tgt])) return std::nullopt;
    std::size_t set = next(t, tgt + 1);
    if (set >= t.size() || !is_word(t[set], "set")) return std::nullopt;
    std::size_t end = find_top(t, set + 1, t.size(), {});
    std::size_t from = find_top(t, set + 1, end, {"from"});
    std::size_t where = find_top(t, from, end, {"where"});
    std::string name = bare(t[tgt]);
    std::set<std::string> names{name};
    if (from == end) {
        if (!strip_set_qualifiers(t, set + 1, where, names, error)) return std::string();
        return emit(t);
    }
    auto items = from_items(t, from + 1, where, "UPDATE ... FROM", error);
    if (!error.empty()) return std::string();
    auto m = target_item(t, items, name, error);
    if (!error.empty()) return std::string();
    if (!m && named_in(t, from + 1, where, name)) {
        error = gbk_to_utf8("UPDATE ... FROM:目标表须单独列出,或在内连接中排第一");
        return std::string();
    }
    if (!m) {  // the target is not in the list: SQLite's UPDATE ... FROM means the same
        if (!strip_set_qualifiers(t, set + 1, from, names, error)) return std::string();
        return emit(t);
    }
    const FromItem& item = items[*m];
    names.insert(bare(t[item.table]));
    if (!strip_set_qualifiers(t, set + 1, from, names, error)) return std::string();
    std::string head = "UPDATE " + t[item.table].text;
    if (item.alias != npos) head += " AS " + t[item.alias].text;
    std::string moved_condition;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != *m) {
            rest.push_back(trim(emit(t, items[i].begin, items[i].end)));
            continue;
        }
        std::size_t a = item.after;
        if (a >= item.end) continue;  // the target alone: drop it
        // target [INNER] JOIN x ON cond ...: x stays, cond joins the WHERE
        if (is_word(t[a], "inner")) a = next(t, a + 1);
        std::size_t on = a < item.end && is_word(t[a], "join") ? find_top(t, a + 1, item.end, {"on"}) : item.end;
        if (on >= item.end) {
            error = gbk_to_utf8("UPDATE ... FROM:目标表须单独列出,或在内连接中排第一");
            return std::string();
        }
        std::size_t cond_end = find_top(t, on + 1, item.end, {"join", "inner", "left", "right", "cross", "full"});
        moved_condition = "(" + trim(emit(t, on + 1, cond_end)) + ")";
        rest.push_back(trim(trim(emit(t, a + 1, on)) + " " + trim(emit(t, cond_end, item.end))));
    }
    std::string out = head + " " + trim(emit(t, set, from));
    for (std::size_t i = 0; i < rest.size(); ++i) out += (i ? ", " : " FROM ") + rest[i];
    std::string where_text = where < end ? trim(emit(t, where + 1, end)) : "";
    if (!moved_condition.empty())
        out += " WHERE " + moved_condition + (where_text.empty() ? "" : " AND (" + where_text + ")");
    else if (where < end)
        out += " WHERE " + where_text;
    return out + emit(t, end);
}

// The engine's name for a row's own address, which a joined DELETE selects its rows by.
const char* row_address(SqlTarget target) { return target == SqlTarget::PostgreSQL ? "ctid" : "rowid"; }

std::optional<std::string> rewrite_delete(Tokens& t, SqlTarget target, std::string& error) {
    std::size_t d = next(t, 0);
    if (d >= t.size() || !is_word(t[d], "delete")) return std::nullopt;
    std::size_t tgt = next(t, d + 1);
    bool has_from = tgt < t.size() && is_word(t[tgt], "from");
    if (has_from) tgt = next(t, tgt + 1);
    if (tgt >= t.size() || !name_token(t[tgt])) return std::nullopt;
    std::size_t end = find_top(t, tgt + 1, t.size(), {});
    std::size_t from = find_top(t, tgt + 1, end, {"from"});
    if (from == end) {
        if (has_from) return std::nullopt;
        t[d].post += " FROM";  // DELETE t WHERE ...
        return emit(t);
    }
    // DELETE t FROM <list> WHERE ...: the rows of the target that the join finds
    std::size_t where = find_top(t, from, end, {"where"});
    auto items = from_items(t, from + 1, where, "DELETE ... FROM", error);
    if (!error.empty()) return std::string();
    auto m = target_item(t, items, bare(t[tgt]), error);
    if (!error.empty()) return std::string();
    if (!m) {
        error = gbk_to_utf8("DELETE ... FROM:目标表") + t[tgt].text + gbk_to_utf8("不在FROM列表中");
        return std::string();
    }
    const FromItem& item = items[*m];
    std::string ref = t[item.alias != npos ? item.alias : item.table].text;
    const std::string address = row_address(target);
    std::string out = "DELETE FROM " + t[item.table].text + " WHERE " + address + " IN (SELECT " + ref + "." +
                      address + " FROM " +
                      trim(emit(t, from + 1, where));
    if (where < end) out += " WHERE " + trim(emit(t, where + 1, end));
    return out + ")" + emit(t, end);
}

// ---- LIKE on the server ------------------------------------------------------------------------

bool operand_token(const Token& t) {
    return name_token(t) || t.kind == Tok::Number || t.kind == Tok::String || is_word(t, "null") || is_punct(t, '?');
}

// The "(" that the ")" at `close` closes, or npos.
std::size_t matching_open(const Tokens& t, std::size_t close) {
    int depth = 0;
    for (std::size_t j = close + 1; j-- > 0;) {
        if (is_punct(t[j], ')')) ++depth;
        if (is_punct(t[j], '(') && --depth == 0) return j;
    }
    return npos;
}

// The first token of the arithmetic expression that ends at `last` (names, literals, calls,
// groups joined by + - * / %, with a sign before the first).
std::size_t expression_begin(const Tokens& t, std::size_t last) {
    std::size_t j = last, begin = last;
    while (j != npos) {
        if (is_punct(t[j], ')')) {
            j = matching_open(t, j);
            if (j == npos) return begin;
            begin = j;
            std::size_t f = prev(t, j);
            if (f != npos && (name_token(t[f]) || is_word(t[f], "left") || is_word(t[f], "right"))) begin = f;
        } else if (operand_token(t[j])) {
            begin = j;
        } else {
            return begin;
        }
        std::size_t p = prev(t, begin);
        while (p != npos && is_punct(t[p], '.')) {  // owner.table.column
            std::size_t q = prev(t, p);
            if (q == npos || !name_token(t[q])) break;
            begin = q;
            p = prev(t, q);
        }
        if (p == npos || !(is_punct(t[p], '+') || is_punct(t[p], '-') || is_punct(t[p], '*') || is_punct(t[p], '/') ||
                           is_punct(t[p], '%')))
            return begin;
        std::size_t q = prev(t, p);
        if (q != npos && (is_punct(t[q], ')') || operand_token(t[q]))) {
            j = q;  // a binary operator: the expression goes on
            continue;
        }
        return p;  // a sign
    }
    return begin;
}

// The last token of the expression that starts at `first`: up to a keyword, a comparison, a
// comma or a closing parenthesis at its own depth.
std::size_t expression_end(const Tokens& t, std::size_t first) {
    int depth = 0;
    std::size_t last = npos;
    for (std::size_t j = first; j < t.size(); ++j) {
        if (filler(t[j])) continue;
        if (depth == 0) {
            bool call = keyword(t[j]) && next(t, j + 1) < t.size() && is_punct(t[next(t, j + 1)], '(');
            if ((keyword(t[j]) && !call) || is_punct(t[j], ')') || is_punct(t[j], ',') || is_punct(t[j], ';') ||
                is_punct(t[j], '=') || is_punct(t[j], '<') || is_punct(t[j], '>') || is_punct(t[j], '!'))
                break;
        }
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')')) --depth;
        last = j;
    }
    return last;
}

// a [NOT] LIKE p [ESCAPE e] -> [NOT] tsql_like(a, p [, e]): the server's LIKE knows no classes.
std::string rewrite_like(Tokens& t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!is_word(t[i], "like")) continue;
        std::size_t left_last = prev(t, i);
        std::size_t negation = npos;
        if (left_last != npos && is_word(t[left_last], "not")) {
            negation = left_last;
            left_last = prev(t, left_last);
        }
        std::size_t pattern = next(t, i + 1);
        if (left_last == npos || pattern >= t.size()) continue;  // the engine judges it
        std::size_t left = expression_begin(t, left_last);
        std::size_t last = expression_end(t, pattern);
        if (last == npos) continue;
        std::size_t escape = next(t, last + 1);
        if (escape < t.size() && is_word(t[escape], "escape")) {
            std::size_t e_last = expression_end(t, next(t, escape + 1));
            if (e_last == npos) continue;
            t[escape].text = ",";
            last = e_last;
        }
        t[left].pre = std::string(negation != npos ? "NOT " : "") + "tsql_like(" + t[left].pre;
        if (negation != npos) erase(t[negation]);
        t[i].text = ",";
        t[last].post += ")";
    }
    return emit(t);
}

// ---- select: top and aliases -----------------------------------------------------------------

bool compound_word(const Token& t) {
    return is_word(t, "union") || is_word(t, "except") || is_word(t, "intersect");
}

// The end of the select that starts at `sel`: the ")" closing its parenthesis, a ";", a UNION
// (or EXCEPT, INTERSECT), an ORDER BY when asked (the order of a compound), or the end.
std::size_t scope_end(const Tokens& t, std::size_t sel, bool stop_at_order) {
    int depth = 0;
    for (std::size_t j = sel + 1; j < t.size(); ++j) {
        if (is_punct(t[j], '(')) ++depth;
        if (is_punct(t[j], ')') && depth-- == 0) return j;
        if (depth != 0) continue;
        if (is_punct(t[j], ';') || compound_word(t[j])) return j;
        if (stop_at_order && is_word(t[j], "order")) return j;
    }
    return t.size();
}

std::string doubled_to_single(const std::string& s, char q) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == q && i + 1 < s.size() && s[i + 1] == q) ++i;
    }
    return out;
}

// An alias name as SQLite quotes identifiers.
std::string quoted_alias(const Token& t) {
    if (t.kind == Tok::Quoted && t.text[0] == '"') return t.text;
    std::string inner = t.kind == Tok::Word ? t.text : t.text.substr(1, t.text.size() - 2);
    if (t.kind == Tok::String) inner = doubled_to_single(inner, '\'');
    std::string out = "\"";
    for (char c : inner) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void rewrite_select(Tokens& t, std::size_t sel, SqlTarget target) {
    std::size_t before = prev(t, sel);
    if (before != npos && is_word(t[before], "all")) before = prev(t, before);
    bool later_member = before != npos && compound_word(t[before]);
    std::size_t end = scope_end(t, sel, later_member);
    bool member = later_member || (end < t.size() && compound_word(t[end]));
    std::size_t i = next(t, sel + 1);
    std::string limit_text;
    if (i < end && (is_word(t[i], "distinct") || is_word(t[i], "all"))) i = next(t, i + 1);
    // top N: dropped here, LIMIT N at the end of this select.
    if (i < end && is_word(t[i], "top")) {
        std::size_t num = next(t, i + 1);
        if (num < end && t[num].kind == Tok::Number) {
            std::string limit = t[num].text;
            std::size_t after = next(t, num + 1);
            for (std::size_t k = i; k < after; ++k) erase(t[k]);
            limit_text = " LIMIT " + limit;
            i = after;
        }
    }
    // Select items: alias = expr becomes expr AS "alias".
    int depth = 0;
    std::size_t item = i;
    for (std::size_t j = i; j <= end; ++j) {
        bool boundary = j == end || (depth == 0 && (is_punct(t[j], ',') || is_word(t[j], "from") ||
                                                    is_word(t[j], "into")));
        if (j < end && is_punct(t[j], '(')) ++depth;
        if (j < end && is_punct(t[j], ')')) --depth;
        if (!boundary) continue;
        std::size_t name = next(t, item);
        std::size_t eq = name < j ? next(t, name + 1) : j;
        bool alias_name = name < j && (t[name].kind == Tok::Quoted || t[name].kind == Tok::String ||
                                       (t[name].kind == Tok::Word && !keyword(t[name]) && t[name].text[0] != '@'));
        if (alias_name && eq < j && is_punct(t[eq], '=') && !(eq + 1 < j && is_punct(t[eq + 1], '='))) {
            std::size_t last = prev(t, j);
            std::string alias = quoted_alias(t[name]);
            for (std::size_t k = name, stop = next(t, eq + 1); k < stop; ++k) erase(t[k]);
            t[last].post += " AS " + alias;
        }
        if (j == end || !is_punct(t[j], ',')) break;
        item = j + 1;
    }
    if (limit_text.empty()) return;
    std::size_t last = prev(t, end);
    if (last == npos) return;
    if (member) {
        // SQLite's LIMIT would bound the whole compound; the server's top bounds this select.
        t[sel].pre = "SELECT * FROM (" + t[sel].pre;
        // PostgreSQL wants a name for every select in a FROM list.
        t[last].post += limit_text + (target == SqlTarget::PostgreSQL ? ") AS top_member" : ")");
    } else {
        t[last].post += limit_text;
    }
}

// ---- expressions: +, the divisors, the operands of arithmetic ----------------------------------

// One operand of * / %: its first and last token, and the operator before it.
struct Factor {
    std::size_t first, last;
    char op;
};
struct Term {
    std::vector<Factor> factors;
    char op;  // + or - before it
};

class ExpressionRewriter {
public:
    explicit ExpressionRewriter(Tokens& t) : t_(t) {}

    // Rewrites every additive chain in [from, to), groups and CASE blocks included.
    void run(std::size_t from, std::size_t to) {
        std::size_t i = from;
        while (i < to) {
            i = next(t_, i);
            if (i >= to) break;
            std::vector<Term> chain;
            const std::size_t after = chain_at(i, to, chain);
            if (!chain.empty()) rewrite(chain);
            // A chain cut short is left to the engine, but the groups it read are rewritten
            // already: reading them again would rewrite them again, once per level around them.
            i = after > i ? after : i + 1;  // no operand at all: a keyword, comparison or comma
        }
    }

private:
    // The end of one operand starting at `i` (a name, literal, call, group, CASE block, with any
    // signs before it), or npos when no operand starts there. Groups inside are rewritten.
    std::size_t operand(std::size_t i, std::size_t to) {
        while (i < to && (is_punct(t_[i], '-') || is_punct(t_[i], '+') || is_punct(t_[i], '~'))) i = next(t_, i + 1);
        if (i >= to) return npos;
        const Token& tok = t_[i];
        if (is_punct(tok, '(')) {
            std::size_t close = matching(t_, i);
            if (close >= to) return npos;
            run(i + 1, close);
            return close;
        }
        if (is_word(tok, "case")) {
            std::size_t end = case_end(i, to);
            if (end >= to) return npos;
            run(i + 1, end);
            return end;
        }
        if (is_punct(tok, '?') || is_punct(tok, '*') || tok.kind == Tok::Number || tok.kind == Tok::String ||
            is_word(tok, "null")) {
            return i;
        }
        std::size_t n = next(t_, i + 1);
        // left( and right( are the text functions, not the joins
        bool text_function = (is_word(tok, "left") || is_word(tok, "right")) && n < to && is_punct(t_[n], '(');
        if (!name_token(tok) && !text_function) return npos;
        std::size_t last = i;
        if (tok.kind == Tok::Word && n < to && t_[n].kind == Tok::String && lower(tok.text) == "n") return n;  // N'..'
        if (n < to && is_punct(t_[n], '(')) {  // a call
            std::size_t close = matching(t_, n);
            if (close >= to) return npos;
            run(n + 1, close);
            return close;
        }
        while (n < to && is_punct(t_[n], '.')) {  // owner.table.column, t.*
            std::size_t m = next(t_, n + 1);
            if (m >= to || !(name_token(t_[m]) || is_punct(t_[m], '*'))) break;
            last = m;
            n = next(t_, m + 1);
        }
        return last;
    }

    std::size_t case_end(std::size_t at, std::size_t to) {
        int nesting = 0;
        for (std::size_t j = at; j < to; ++j) {
            if (is_word(t_[j], "case")) ++nesting;
            if (is_word(t_[j], "end") && --nesting == 0) return j;
        }
        return to;
    }

    // Reads a chain of terms joined by + and - starting at `i`; returns where reading stopped.
    std::size_t chain_at(std::size_t i, std::size_t to, std::vector<Term>& chain) {
        char term_op = '+';
        for (;;) {
            Term term{{}, term_op};
            char factor_op = 0;
            for (;;) {
                std::size_t last = operand(i, to);
                if (last == npos) {
                    // no operand here, or an operator with nothing after it: the engine judges it
                    chain.clear();
                    return i;
                }
                term.factors.push_back({i, last, factor_op});
                std::size_t op = next(t_, last + 1);
                if (op < to && (is_punct(t_[op], '*') || is_punct(t_[op], '/') || is_punct(t_[op], '%'))) {
                    factor_op = t_[op].text[0];
                    i = next(t_, op + 1);
                    continue;
                }
                chain.push_back(term);
                if (op < to && (is_punct(t_[op], '+') || is_punct(t_[op], '-'))) {
                    term_op = t_[op].text[0];
                    i = next(t_, op + 1);
                    break;
                }
                return op;
            }
        }
    }

    // The first token of a factor after its signs.
    std::size_t unsigned_start(const Factor& f) const {
        std::size_t i = f.first;
        while (i < f.last && (is_punct(t_[i], '-') || is_punct(t_[i], '+') || is_punct(t_[i], '~'))) i = next(t_, i + 1);
        return i;
    }

    // Whether the chain subtracts, multiplies, divides or negates anything.
    bool arithmetic(const std::vector<Term>& chain) const {
        for (const Term& term : chain) {
            if (&term != &chain.front() && term.op == '-') return true;
            for (const Factor& f : term.factors) {
                if (f.op != 0) return true;
                for (std::size_t i = f.first; i < unsigned_start(f); i = next(t_, i + 1))
                    if (is_punct(t_[i], '-')) return true;
            }
        }
        return false;
    }

    void rewrite(const std::vector<Term>& chain) {
        // SQLite's arithmetic reads a text by the digits in front of it ('28x' as 28, 'abc' as 0);
        // every operand of it goes through tsql_number, which refuses a text that is no number.
        const bool checked = arithmetic(chain);
        int plus = 0;
        for (const Term& term : chain) {
            for (const Factor& f : term.factors) {
                if (f.op == '/' || f.op == '%') {
                    t_[f.first].pre += "tsql_divisor(";
                    t_[f.last].close += ")";
                }
                const std::size_t body = unsigned_start(f);
                if (!checked || t_[body].kind == Tok::Number || is_word(t_[body], "null")) continue;
                t_[body].pre += "tsql_number(";
                t_[f.last].close += ")";
            }
            if (&term == &chain.front() || term.op != '+') continue;
            ++plus;
            // the binary + right before the term (its own signs are part of its first factor)
            std::size_t op = prev(t_, term.factors.front().first);
            t_[op].text = ",";
            t_[term.factors.back().last].close += ")";
        }
        if (plus > 0) {
            std::string calls;
            for (int k = 0; k < plus; ++k) calls += "tsql_plus(";
            Token& first = t_[chain.front().factors.front().first];
            first.pre = calls + first.pre;
        }
    }

    Tokens& t_;
};

// Whether the groups and CASE blocks nest deeper than the rewriting follows them. A closing
// word without its opening one is the engine's to judge, so it never counts below zero.
bool nested_too_deeply(const Tokens& t) {
    int groups = 0, cases = 0;
    for (const Token& tok : t) {
        if (is_punct(tok, '(')) ++groups;
        if (is_punct(tok, ')') && groups > 0) --groups;
        if (is_word(tok, "case")) ++cases;
        if (is_word(tok, "end") && cases > 0) --cases;
        if (groups + cases > kMaxNesting) return true;
    }
    return false;
}

// ---- whether a statement writes ------------------------------------------------------------

// The first word of the statement that starts at `i`: blanks, comments and opening parentheses
// before it do not count.
std::size_t first_word(const Tokens& t, std::size_t i) {
    while (i < t.size() && (filler(t[i]) || is_punct(t[i], '('))) ++i;
    return i;
}

bool writing_word(const Tokens& t, std::size_t i) {
    return i < t.size() && (is_word(t[i], "insert") || is_word(t[i], "update") || is_word(t[i], "delete") ||
                            is_word(t[i], "replace"));
}

// INSERT, UPDATE, DELETE and REPLACE write. A WITH writes when the statement after its common
// tables does, or one of those tables is itself a write (the server runs a DELETE ... RETURNING
// there); a word inside a table's select (a column named "updated") tells nothing. A WITH whose
// tables cannot be read is left to the engine to refuse and counts as no write.
bool writes_rows(const Tokens& t) {
    std::size_t i = first_word(t, 0);
    if (i == t.size() || !is_word(t[i], "with")) return writing_word(t, i);
    i = next(t, i + 1);
    if (i < t.size() && is_word(t[i], "recursive")) i = next(t, i + 1);
    // name [(columns)] AS [NOT] [MATERIALIZED] (statement), ...
    for (;;) {
        if (i >= t.size() || (t[i].kind != Tok::Word && t[i].kind != Tok::Quoted)) return false;
        i = next(t, i + 1);
        if (i < t.size() && is_punct(t[i], '(')) i = next(t, matching(t, i) + 1);
        if (i >= t.size() || !is_word(t[i], "as")) return false;
        i = next(t, i + 1);
        if (i < t.size() && is_word(t[i], "not")) i = next(t, i + 1);
        if (i < t.size() && is_word(t[i], "materialized")) i = next(t, i + 1);
        if (i >= t.size() || !is_punct(t[i], '(')) return false;
        if (writing_word(t, first_word(t, i + 1))) return true;
        i = next(t, matching(t, i) + 1);
        if (i >= t.size() || !is_punct(t[i], ',')) break;
        i = next(t, i + 1);
    }
    return writing_word(t, first_word(t, i));
}

}  // namespace

Translation translate_tsql(const std::string& sql, const DialectOptions& options) {
    const SqlTarget target = options.target;
    const bool server = target == SqlTarget::PostgreSQL;
    Tokens t = tokenize(sql);
    if (nested_too_deeply(t)) return {"", gbk_to_utf8(kNestedTooDeeply)};
    const bool writes = writes_rows(t);
    std::string error;
    auto rewritten = rewrite_update(t, error);
    if (!rewritten && error.empty()) rewritten = rewrite_delete(t, target, error);
    if (!error.empty()) return {"", error};
    if (rewritten) t = tokenize(*rewritten);
    if (server) t = tokenize(rewrite_like(t));

    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Tok::Word) continue;
        std::size_t open = next(t, i + 1);
        bool call = open < t.size() && is_punct(t[open], '(');
        if (is_word(t[i], "@@identity")) {
            t[i].text = server ? "lastval()" : "last_insert_rowid()";
        } else if (call && is_word(t[i], "isnull")) {
            t[i].text = server ? "coalesce" : "ifnull";
        } else if (call && server && is_word(t[i], "getdate")) {
            // The server has no clock of ours: the time is the statement's text.
            std::size_t close = next(t, open + 1);
            if (close < t.size() && is_punct(t[close], ')')) {
                t[i].text = "'" + options.now + "'";
                for (std::size_t k = i + 1; k <= close; ++k) erase(t[k]);
            }
        } else if (call && !server && (is_word(t[i], "sum") || is_word(t[i], "avg"))) {
            // Their argument is checked as arithmetic's operands are (around it, so the
            // rewrites inside stay whole).
            std::size_t close = matching(t, open);
            std::size_t first = next(t, open + 1);
            if (close >= t.size() || first >= close || is_punct(t[first], '*')) continue;
            if (is_word(t[first], "distinct") || is_word(t[first], "all"))
                t[first].post += " tsql_number(";
            else
                t[open].post += "tsql_number(";
            t[close].pre = ")" + t[close].pre;
        } else if (call && is_word(t[i], "datediff")) {
            std::size_t unit = next(t, open + 1);
            if (unit < t.size() && t[unit].kind == Tok::Word)
                if (const char* u = unit_of(t[unit].text)) t[unit].text = u;
        } else if (is_word(t[i], "insert")) {
            std::size_t target_name = next(t, i + 1);
            if (target_name < t.size() && (t[target_name].kind == Tok::Word || t[target_name].kind == Tok::Quoted) &&
                !is_word(t[target_name], "into") && !is_word(t[target_name], "or"))
                t[i].text += " INTO";
        }
    }
    for (std::size_t i = 0; i < t.size(); ++i)
        if (is_word(t[i], "select")) rewrite_select(t, i, target);
    // The server has + for texts and fails a division by zero itself; SQLite needs both spelled out.
    if (!server) ExpressionRewriter(t).run(0, t.size());
    if (server) {
        int number = 0;
        for (Token& tok : t)
            if (is_punct(tok, '?')) tok.text = "$" + std::to_string(++number);
    }
    return {emit(t), "", writes};
}

}  // namespace tollmere
