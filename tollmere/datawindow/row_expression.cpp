/*
 * Compiles an expression over a row into a tree of closures. lex cuts the text into tokens ending
 * in End, and Parser descends through the precedence levels OR, AND, NOT, comparison, + -, * /,
 * unary minus and primary. Each level returns an Eval that later receives the row of values. The
 * parser throws runtime_error for bad syntax, arity or unknown names, and parse_all turns that
 * into the error text. NULL spreads through most operators, and OR, AND and NOT use three-valued
 * logic. Functions flagged needs_window read other rows through the ExpressionContext, so they are
 * refused when it is absent.
 */
#include "tollmere/datawindow/row_expression.h"

#include <cctype>
#include <functional>
#include <stdexcept>

#include "tollmere/base/nesting.h"
#include "tollmere/base/text.h"

namespace tollmere {
namespace {

enum class T { End, Number, String, Ident, Op, LParen, RParen, Comma };

struct Token {
    T kind;
    std::string text;
};

// Splits an expression; a double-byte character is taken whole, so a trail byte that looks like "~" or a letter never ends or escapes anything.
bool lex(const std::string& s, std::vector<Token>& out, std::string& error) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < n) {
                unsigned char b = static_cast<unsigned char>(s[i]);
                if (character_bytes(s, i) == 2) {
                    text += s.substr(i, 2);
                    i += 2;
                } else if (b == '~' && i + 1 < n) {  // the runtime's escape character
                    text += s[i + 1];
                    i += 2;
                } else if (b == c) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    text += s[i++];
                }
            }
            if (!closed) {
                error = "字符串缺少结束引号";
                return false;
            }
            out.push_back({T::String, text});
        } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && s[i + 1] >= '0' && s[i + 1] <= '9')) {
            std::size_t start = i;
            while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
            out.push_back({T::Number, s.substr(start, i - start)});
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#') {
            std::size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '#' || s[i] == '$'))
                ++i;
            out.push_back({T::Ident, s.substr(start, i - start)});
        } else if (c == '(') {
            out.push_back({T::LParen, "("}), ++i;
        } else if (c == ')') {
            out.push_back({T::RParen, ")"}), ++i;
        } else if (c == ',') {
            out.push_back({T::Comma, ","}), ++i;
        } else {
            // Two-character operators are tried first, so "<=" is one token and not "<" followed
            // by "=".
            std::string two = s.substr(i, 2);
            if (two == "<>" || two == "!=" || two == "<=" || two == ">=") {
                out.push_back({T::Op, two});
                i += 2;
            } else if (std::string("=<>+-*/").find(char(c)) != std::string::npos) {
                out.push_back({T::Op, std::string(1, char(c))});
                ++i;
            } else {
                error = "表达式中有无法识别的字符";
                return false;
            }
        }
    }
    out.push_back({T::End, ""});
    return true;
}

using Row = std::vector<Value>;
using Eval = std::function<Value(const Row&)>;

Value truth(bool b) { return Value::boolean(b); }
// NULL gives a NULL truth. Any other value is true when its decimal reading is non-zero, and a
// value with no decimal reading counts as zero, so it is false.
Nullable<bool> as_bool(const Value& v) {
    if (v.is_null()) return Nullable<bool>();
    return Nullable<bool>(v.as_decimal().value_or(Decimal()) != Decimal());
}
bool is_numeric(const Value& v) { return v.kind() == Value::Kind::Long || v.kind() == Value::Kind::Decimal; }

// The binary operators, each over the values of its two sides; `op` tells + from - and * from /.
Value either(const Value& l, const Value& r, char) {
    // Three-valued OR: a true side wins even against NULL. For example, NULL or 1 is true, while
    // NULL or 0 is NULL.
    Nullable<bool> a = as_bool(l), b = as_bool(r);
    if (is_true(a) || is_true(b)) return truth(true);
    if (a.is_null() || b.is_null()) return Value();
    return truth(false);
}
Value both(const Value& l, const Value& r, char) {
    Nullable<bool> a = as_bool(l), b = as_bool(r);
    // Three-valued AND: a false side wins even against NULL. For example, NULL and 0 is false,
    // while NULL and 1 is NULL.
    if ((!a.is_null() && !a.value()) || (!b.is_null() && !b.value())) return truth(false);
    if (a.is_null() || b.is_null()) return Value();
    return truth(true);
}
Value sum(const Value& a, const Value& b, char op) {
    const bool plus = op == '+';
    if (a.is_null() || b.is_null()) return Value();
    // When either side of + is not a number, the text forms are joined. For example, 'a' + 1 gives
    // the text of 'a' followed by the text of 1.
    if (plus && (!is_numeric(a) || !is_numeric(b))) return Value(a.as_text().value() + b.as_text().value());
    if (a.if_long() && b.if_long()) {
        long long total = 0;
        // Two whole numbers are added or subtracted as long long; on overflow the result is
        // computed again as a Decimal instead.
        const bool overflow = plus ? __builtin_add_overflow(*a.if_long(), *b.if_long(), &total)
                                   : __builtin_sub_overflow(*a.if_long(), *b.if_long(), &total);
        if (!overflow) return Value(total);
    }
    Decimal x = a.as_decimal().value_or(Decimal()), y = b.as_decimal().value_or(Decimal());
    return Value(plus ? x + y : x - y);
}
Value product(const Value& a, const Value& b, char op) {
    const bool times = op == '*';
    if (a.is_null() || b.is_null()) return Value();
    Decimal x = a.as_decimal().value_or(Decimal()), y = b.as_decimal().value_or(Decimal());
    // Division by zero gives NULL instead of failing. Both * and / always work in Decimal, even
    // for whole numbers.
    if (!times && y == Decimal()) return Value();
    return Value(times ? x * y : x / y);
}

// A run of one precedence level, a op b op c ..., worked left to right in a loop: a long run
// stays one call deep, where a closure per operator would nest as deep as the run is long.
Eval run_of(std::vector<Eval> operands, std::string ops, Value (*combine)(const Value&, const Value&, char)) {
    // A level with one operand returns that operand's closure unchanged, so plain leaves add no
    // wrapping.
    if (operands.size() == 1) return std::move(operands.front());
    return [operands = std::move(operands), ops = std::move(ops), combine](const Row& row) {
        Value value = operands[0](row);
        // ops[i-1] sits between operands i-1 and i, which makes the run left-associative. For
        // example, 10 - 3 - 2 gives operands 10, 3, 2 and ops "--", so (10-3)-2 = 5.
        for (std::size_t i = 1; i < operands.size(); ++i) value = combine(value, operands[i](row), ops[i - 1]);
        return value;
    };
}

// A function call as its builder sees it: the arguments, already parsed and counted, and what
// the expression is shown in.
struct Call {
    std::vector<Eval> args;
    const Layout& layout;
    const ExpressionContext* context;
};

// The text functions: NULL stays NULL, any other value is taken as its text.
template <std::string (*F)(const std::string&)>
Eval text_function(const Call& call) {
    // The builder is called only after build_call has checked the argument count, so args[0]
    // exists.
    Eval a = call.args[0];
    return [a](const Row& row) {
        Text s = a(row).as_text();
        return s.is_null() ? Value() : Value(F(s.value()));
    };
}
std::string same_text(const std::string& s) { return s; }

Eval is_null_call(const Call& call) {
    Eval a = call.args[0];
    return [a](const Row& row) { return truth(a(row).is_null()); };
}
Eval len_call(const Call& call) {
    Eval a = call.args[0];
    return [a](const Row& row) {
        Text s = a(row).as_text();
        return s.is_null() ? Value() : Value(len(s.value()));
    };
}
template <bool Left>
Eval end_call(const Call& call) {
    Eval a = call.args[0], b = call.args[1];
    return [a, b](const Row& row) {
        Text s = a(row).as_text();
        auto n = b(row).as_long();
        if (s.is_null() || n.is_null()) return Value();
        // Both the text and the count must be non-NULL, otherwise the result is NULL.
        return Value(Left ? left(s.value(), long(n.value())) : right(s.value(), long(n.value())));
    };
}
Eval mid_call(const Call& call) {
    auto a = call.args;
    return [a](const Row& row) {
        Text s = a[0](row).as_text();
        auto start = a[1](row).as_long();
        // A missing third argument passes -1 as the count to mid.
        Nullable<long long> count = a.size() > 2 ? a[2](row).as_long() : Nullable<long long>(-1);
        if (s.is_null() || start.is_null() || count.is_null()) return Value();
        return Value(mid(s.value(), long(start.value()), long(count.value())));
    };
}
Eval pos_call(const Call& call) {
    auto a = call.args;
    return [a](const Row& row) {
        Text s = a[0](row).as_text(), w = a[1](row).as_text();
        // A missing third argument starts the search at position 1.
        Nullable<long long> start = a.size() > 2 ? a[2](row).as_long() : Nullable<long long>(1);
        if (s.is_null() || w.is_null() || start.is_null()) return Value();
        return Value(pos(s.value(), w.value(), long(start.value())));
    };
}
template <bool Integer>
Eval whole_number_call(const Call& call) {
    Eval a = call.args[0];
    return [a](const Row& row) {
        Text s = a(row).as_text();
        if (s.is_null()) return Value();
        // Both variants return a long: integer() goes through to_integer, long() through to_long.
        return Integer ? Value(long(to_integer(s.value()))) : Value(long(to_long(s.value())));
    };
}
Eval decimal_call(const Call& call) {
    Eval a = call.args[0];
    return [a](const Row& row) {
        Text s = a(row).as_text();
        return s.is_null() ? Value() : Value(to_decimal(s.value()));
    };
}
Eval describe_call(const Call& call) {
    Eval a = call.args[0];
    const ExpressionContext* context = call.context;
    return [a, context](const Row& row) {
        Text s = a(row).as_text();
        // context is never null here, because describe is flagged needs_window and build_call
        // refuses it without a context.
        return s.is_null() ? Value() : Value(context->describe(s.value()));
    };
}
Eval getrow_call(const Call& call) {
    // Reads the slot just past the layout's columns in the row it is given. A row that has no such
    // slot gives NULL.
    const std::size_t at = call.layout.columns.size();
    return [at](const Row& row) { return row.size() > at ? row[at] : Value(); };
}
Eval sum_call(const Call& call) {
    Eval a = call.args[0];
    const ExpressionContext* context = call.context;
    // Ignores the current row and evaluates the argument on every row 1..row_count() the context
    // gives, skipping NULL results. So each evaluation costs one pass over all rows, and no rows
    // give a Decimal zero.
    return [a, context](const Row&) {
        Decimal total;
        for (long r = 1; r <= context->row_count(); ++r) {
            const Nullable<Decimal> v = a(context->row_values(r)).as_decimal();
            if (!v.is_null()) total += v.value();
        }
        return Value(total);
    };
}
Eval if_call(const Call& call) {
    auto a = call.args;
    // Only the chosen branch is evaluated. A NULL condition picks the third argument, just like
    // false.
    return [a](const Row& row) { return is_true(as_bool(a[0](row))) ? a[1](row) : a[2](row); };
}

// The functions an expression may call. case() is parsed apart: its arguments are no list.
struct Function {
    const char* name;
    std::size_t min_args, max_args;
    bool needs_window;  // answered by the data window the expression is shown in
    Eval (*build)(const Call&);
};
// Looked up by exact lower-case name, one entry at a time; dec, number, real and double all build
// the same Decimal conversion.
constexpr Function kFunctions[] = {
    {"isnull", 1, 1, false, is_null_call},
    {"trim", 1, 1, false, text_function<trim>},
    {"lefttrim", 1, 1, false, text_function<left_trim>},
    {"righttrim", 1, 1, false, text_function<right_trim>},
    {"upper", 1, 1, false, text_function<upper>},
    {"lower", 1, 1, false, text_function<lower>},
    {"string", 1, 1, false, text_function<same_text>},
    {"len", 1, 1, false, len_call},
    {"left", 2, 2, false, end_call<true>},
    {"right", 2, 2, false, end_call<false>},
    {"mid", 2, 3, false, mid_call},
    {"pos", 2, 3, false, pos_call},
    {"integer", 1, 1, false, whole_number_call<true>},
    {"long", 1, 1, false, whole_number_call<false>},
    {"dec", 1, 1, false, decimal_call},
    {"number", 1, 1, false, decimal_call},
    {"real", 1, 1, false, decimal_call},
    {"double", 1, 1, false, decimal_call},
    {"describe", 1, 1, true, describe_call},
    {"getrow", 0, 0, true, getrow_call},
    {"sum", 1, 1, true, sum_call},
    {"if", 3, 3, false, if_call},
};

// The call of `fn` (lower case) on its parsed arguments.
Eval build_call(const std::string& fn, std::vector<Eval> args, const Layout& layout, const ExpressionContext* context) {
    for (const Function& f : kFunctions) {
        if (fn != f.name) continue;
        // Arity is checked here, before the builder runs, so the builders can index their
        // arguments without checks. needs_window calls are also refused here when there is no
        // context.
        if (args.size() < f.min_args || args.size() > f.max_args)
            throw std::runtime_error("函数" + fn + "的参数个数不对");
        if (f.needs_window && !context) throw std::runtime_error("函数" + fn + "需要数据窗口");
        return f.build(Call{std::move(args), layout, context});
    }
    throw std::runtime_error("未知函数" + fn);
}

class Parser {
public:
    Parser(std::vector<Token> toks, const Layout& layout, const ExpressionContext* context)
        : t_(std::move(toks)), layout_(layout), context_(context) {}

    // Everything the parser throws, including std::exception from stoll on an over-long number,
    // ends up here as the error text with a null Eval.
    Eval parse_all(std::string& error) {
        try {
            Eval e = parse_or();
            // Tokens left after a full parse, as in "a b" or "a < b < c", are refused.
            if (t_[p_].kind != T::End) throw std::runtime_error("此处不应有'" + t_[p_].text + "'");
            return e;
        } catch (const std::exception& ex) {
            error = ex.what();
            return nullptr;
        }
    }

private:
    bool word(const char* w) const { return t_[p_].kind == T::Ident && lower(t_[p_].text) == w; }
    bool op(const char* o) const { return t_[p_].kind == T::Op && t_[p_].text == o; }
    void expect(T kind, const char* what) {
        if (t_[p_].kind != kind) throw std::runtime_error(std::string("此处应有") + what);
        ++p_;
    }

    // One level further down the text: parentheses, arguments, a NOT or a sign. Deeper than
    // kMaxNesting is refused here, before the parse (or the evaluation) can run the stack out.
    class Level {
    public:
        // Every parse_or, NOT and unary minus enters a Level. Nesting through parentheses,
        // arguments, case parts or repeated signs is therefore counted and capped at kMaxNesting,
        // and the destructor gives the level back even when a throw unwinds it.
        explicit Level(int& depth) : depth_(depth) {
            if (depth_ >= kMaxNesting) throw std::runtime_error(kNestedTooDeeply);
            ++depth_;
        }
        ~Level() { --depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        int& depth_;
    };

    Eval parse_or() {
        Level level(depth_);
        std::vector<Eval> operands{parse_and()};
        while (word("or")) {
            ++p_;
            operands.push_back(parse_and());
        }
        // OR and AND fill ops with a marker character that either and both ignore.
        std::string ops(operands.size() - 1, '|');
        return run_of(std::move(operands), std::move(ops), either);
    }
    Eval parse_and() {
        std::vector<Eval> operands{parse_not()};
        while (word("and")) {
            ++p_;
            operands.push_back(parse_not());
        }
        std::string ops(operands.size() - 1, '&');
        return run_of(std::move(operands), std::move(ops), both);
    }
    Eval parse_not() {
        // NOT binds looser than comparison, so "not a = b" negates the comparison. NOT NULL stays
        // NULL.
        if (word("not")) {
            Level level(depth_);
            ++p_;
            Eval e = parse_not();
            return [e](const Row& row) {
                Nullable<bool> a = as_bool(e(row));
                return a.is_null() ? Value() : truth(!a.value());
            };
        }
        return parse_cmp();
    }
    Eval parse_cmp() {
        Eval l = parse_add();
        // Only one comparison per level is taken, so comparisons do not chain.
        if (op("=") || op("<>") || op("!=") || op("<") || op(">") || op("<=") || op(">=")) {
            std::string o = t_[p_++].text;
            Eval r = parse_add();
            return [l, r, o](const Row& row) {
                Value a = l(row), b = r(row);
                // A NULL on either side makes the comparison NULL, not false; compare decides
                // order only for two non-NULL values.
                if (a.is_null() || b.is_null()) return Value();
                int c = compare(a, b);
                bool res = o == "=" ? c == 0 : (o == "<>" || o == "!=") ? c != 0 : o == "<" ? c < 0 : o == ">" ? c > 0
                                                                           : o == "<=" ? c <= 0 : c >= 0;
                return truth(res);
            };
        }
        return l;
    }
    Eval parse_add() {
        std::vector<Eval> operands{parse_mul()};
        std::string ops;
        while (op("+") || op("-")) {
            ops += t_[p_++].text;
            operands.push_back(parse_mul());
        }
        return run_of(std::move(operands), std::move(ops), sum);
    }
    Eval parse_mul() {
        std::vector<Eval> operands{parse_unary()};
        std::string ops;
        while (op("*") || op("/")) {
            ops += t_[p_++].text;
            operands.push_back(parse_unary());
        }
        return run_of(std::move(operands), std::move(ops), product);
    }
    Eval parse_unary() {
        if (op("-")) {
            Level level(depth_);
            ++p_;
            Eval e = parse_unary();
            return [e](const Row& row) {
                Value v = e(row);
                if (v.is_null()) return Value();
                long long negated = 0;
                // the most negative whole number has no opposite: it goes on as an amount,
                // which fails as out of range like any other sum past the end
                if (v.if_long() && !__builtin_sub_overflow(0LL, *v.if_long(), &negated)) return Value(negated);
                return Value(-v.as_decimal().value_or(Decimal()));
            };
        }
        return parse_primary();
    }
    Eval parse_primary() {
        Token tok = t_[p_];
        if (tok.kind == T::Number) {
            ++p_;
            // A number without a dot becomes a long long constant; one with a dot becomes a
            // Decimal built by to_decimal. The value is fixed at parse time and captured by the
            // closure.
            Value v = tok.text.find('.') == std::string::npos ? Value(static_cast<long long>(std::stoll(tok.text)))
                                                              : Value(to_decimal(tok.text));
            return [v](const Row&) { return v; };
        }
        if (tok.kind == T::String) {
            ++p_;
            Value v(tok.text);
            return [v](const Row&) { return v; };
        }
        if (tok.kind == T::LParen) {
            ++p_;
            Eval e = parse_or();
            expect(T::RParen, "')'");
            return e;
        }
        if (tok.kind == T::Ident) {
            ++p_;
            // An identifier directly followed by "(" is a call; the name is lower-cased, so
            // "Upper(x)" finds upper.
            if (t_[p_].kind == T::LParen) return parse_call(lower(tok.text));
            std::string name = lower(tok.text);
            if (name == "true" || name == "false") {
                Value v = truth(name == "true");
                return [v](const Row&) { return v; };
            }
            int index = -1;
            if (name.size() > 1 && name[0] == '#') {
                // "#N" counts columns from 1. For example, "#1" is index 0, while "#0" or a
                // position past the last column gives -1 and so an unknown-column error.
                index = to_integer(name.substr(1)) - 1;
                if (index < 0 || index >= int(layout_.columns.size())) index = -1;
            } else {
                index = layout_.column_index(tok.text);
            }
            if (index < 0) throw std::runtime_error("未知列" + tok.text);
            // A row shorter than the column index reads as NULL instead of indexing past its end.
            return [index](const Row& row) { return std::size_t(index) < row.size() ? row[std::size_t(index)] : Value(); };
        }
        throw std::runtime_error("此处不应有'" + tok.text + "'");
    }

    // case(subject when v[, v2] then r ... [else e]): the first value equal to the subject
    // chooses its result; none, or a NULL subject, gives the else result (NULL without one).
    Eval parse_case() {
        Eval subject = parse_or();
        std::vector<std::pair<std::vector<Eval>, Eval>> arms;
        while (word("when")) {
            ++p_;
            // A WHEN may list several values separated by commas; each is a full expression.
            std::vector<Eval> values{parse_or()};
            while (t_[p_].kind == T::Comma) {
                ++p_;
                values.push_back(parse_or());
            }
            if (!word("then")) throw std::runtime_error("此处应有then");
            ++p_;
            arms.emplace_back(std::move(values), parse_or());
        }
        if (arms.empty()) throw std::runtime_error("此处应有when");
        Eval otherwise = [](const Row&) { return Value(); };
        if (word("else")) {
            ++p_;
            otherwise = parse_or();
        }
        expect(T::RParen, "')'");
        // Arms are tried in order and values left to right, and evaluation stops at the first
        // equal one. For example, case(x when 1, 2 then 'a' else 'b') gives 'a' for x = 2. NULL
        // values never match.
        return [subject, arms, otherwise](const Row& row) {
            Value s = subject(row);
            if (!s.is_null())
                for (const auto& [values, result] : arms)
                    for (const Eval& v : values) {
                        Value x = v(row);
                        if (!x.is_null() && compare(s, x) == 0) return result(row);
                    }
            return otherwise(row);
        };
    }

    Eval parse_call(const std::string& fn) {
        expect(T::LParen, "'('");
        // The "(" has already been consumed, so parse_case reads its own contents and closing
        // bracket.
        if (fn == "case") return parse_case();
        std::vector<Eval> args;
        // An empty list such as "getrow()" passes zero arguments; build_call then judges the
        // count.
        if (t_[p_].kind != T::RParen) {
            args.push_back(parse_or());
            while (t_[p_].kind == T::Comma) {
                ++p_;
                args.push_back(parse_or());
            }
        }
        expect(T::RParen, "')'");
        return build_call(fn, std::move(args), layout_, context_);
    }

    std::vector<Token> t_;
    // p_ only moves forward, and the parser never consumes the End token, so it stays within t_.
    std::size_t p_ = 0;
    int depth_ = 0;
    const Layout& layout_;
    const ExpressionContext* context_;
};

class CompiledExpression : public RowExpression {
public:
    explicit CompiledExpression(Eval e) : e_(std::move(e)) {}
    // Runs the closure tree built by the parser on the row it is given; the object holds no other
    // state.
    Value evaluate(const std::vector<Value>& row) const override { return e_(row); }

private:
    Eval e_;
};

}  // namespace

std::unique_ptr<RowExpression> RowExpression::parse(const std::string& text, const Layout& layout,
                                                    std::string& error, const ExpressionContext* context) {
    std::vector<Token> toks;
    // A lexing error returns at once with `error` already set by lex.
    if (!lex(text, toks, error)) return nullptr;
    Parser parser(std::move(toks), layout, context);
    Eval e = parser.parse_all(error);
    if (!e) return nullptr;
    return std::make_unique<CompiledExpression>(std::move(e));
}

// Only a true result holds; NULL and false both count as not holding.
bool RowExpression::holds(const std::vector<Value>& row) const { return is_true(as_bool(evaluate(row))); }

}  // namespace tollmere
