/*
 * Reads and writes a layout's attributes through one attribute table (find_attribute), so Describe
 * and Modify agree on which attributes exist. A StatementReader cuts Modify text into words and
 * values, and Modification applies each statement to the layout as soon as it is read. Because of
 * this, statements before a failing one stay applied. Expression values are checked by parsing
 * them with RowExpression against the layout's current columns. A successful parse is then
 * discarded, and only the text is stored. Stored attribute names are kept lower-case, so
 * stored_attribute's exact lookup normally hits.
 */
#include "tollmere/datawindow/layout_statements.h"

#include <sstream>
#include <utility>
#include <vector>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Sets an attribute, dropping any entry that spells the same name in another case.
void store(std::map<std::string, std::string>& attributes, const std::string& name, const std::string& value) {
    // Removes every key that lower-cases to the same name, so "X" and "x" can never both be
    // stored. `name` must already be lower case for the match to work.
    for (auto it = attributes.begin(); it != attributes.end();)
        it = lower(it->first) == name ? attributes.erase(it) : std::next(it);
    attributes[name] = value;
}

bool is_name(const std::string& name) {
    // The first character must not be a digit; then only ASCII letters, digits and "_" are
    // allowed. For example, "t_1" passes, while "1t" and "a-b" fail.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Reads statements: words, "=" and values (bare, '...' or "..."), with the position of each
// for the error text.
class StatementReader {
public:
    // Holds a reference, not a copy, so the text must outlive the reader; Modification::apply
    // keeps it alive for the whole loop.
    explicit StatementReader(const std::string& text) : s_(text) {}

    bool at_end() {
        skip();
        return i_ >= s_.size();
    }
    std::size_t position() const { return i_; }
    // Returns '\0' at the end of the text, which matches none of the characters the callers test
    // for.
    char peek() {
        skip();
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    void take() { ++i_; }
    // Up to a blank, "=", "(" or ")".
    std::string word() {
        skip();
        std::size_t start = i_;
        while (i_ < s_.size() && !blank(s_[i_]) && s_[i_] != '=' && s_[i_] != '(' && s_[i_] != ')') ++i_;
        return s_.substr(start, i_ - start);
    }
    // A value; a bare one ends at a blank, or at ")" inside a create. false with `error` set.
    bool value(bool in_create, std::string& out, std::string& error) {
        skip();
        out.clear();
        if (i_ >= s_.size()) {
            error = "此处应有值";
            return false;
        }
        const char quote = s_[i_];
        if (quote == '\'' || quote == '"') {
            ++i_;
            while (i_ < s_.size()) {
                // Double-byte characters are copied whole before the "~" and quote tests, so their
                // second byte is never treated as an escape or a closing quote.
                if (character_bytes(s_, i_) == 2) {  // a trail byte may look like a quote or "~"
                    out += s_.substr(i_, 2);
                    i_ += 2;
                } else if (s_[i_] == '~' && i_ + 1 < s_.size()) {
                    out += s_[i_ + 1];
                    i_ += 2;
                } else if (s_[i_] == quote) {
                    ++i_;
                    return true;
                } else {
                    out += s_[i_++];
                }
            }
            error = "字符串缺少结束引号";
            return false;
        }
        std::size_t start = i_;
        while (i_ < s_.size() && !blank(s_[i_]) && !(in_create && s_[i_] == ')')) ++i_;
        out = s_.substr(start, i_ - start);
        if (out.empty()) {
            error = "此处应有值";
            return false;
        }
        return true;
    }

private:
    void skip() {
        while (i_ < s_.size() && blank(s_[i_])) ++i_;
    }
    const std::string& s_;
    std::size_t i_ = 0;
};

// Formats the rows' sort text as "column A|D" per comma-separated key. For example, "name d,  id"
// gives "name D, id A": any direction other than D (in any case) reports as A, and blank keys are
// skipped.
std::string sort_report(const std::string& sort) {
    std::stringstream items(sort);
    std::string item, out;
    while (std::getline(items, item, ',')) {
        std::istringstream words(item);
        std::string column, direction;
        if (!(words >> column)) continue;
        words >> direction;
        out += (out.empty() ? "" : ", ") + column + (upper(direction) == "D" ? " D" : " A");
    }
    return out;
}

// Answers one "object.attribute" name. A name without a dot, an unknown object, or an attribute
// the object's kind lacks gives "!". An attribute that was never stored gives the table's unset
// value.
std::string describe_one(const Layout& l, const std::string& sort, const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return "!";
    const std::string object = lower(name.substr(0, dot)), attribute = lower(name.substr(dot + 1));
    if (object == "datawindow") {
        if (attribute == "objects") {
            std::string list;
            for (std::size_t i = 0; i < l.objects.size(); ++i) list += (i ? "\t" : "") + l.objects[i].name;
            return list;
        }
        if (attribute == "table.sort") return sort_report(sort);
        const AttributeSpec* attr = find_attribute("datawindow", attribute);
        if (!attr) return "!";
        // Layout-level attributes are stored under "datawindow." plus the attribute name, the same
        // key assign writes.
        const std::string* value = stored_attribute(l.attributes, "datawindow." + attribute);
        return value ? *value : attr->unset;
    }
    const LayoutObject* o = l.find_object(object);
    if (!o) return "!";
    if (attribute == "name") return o->name;
    if (attribute == "type") return lower(o->type);
    const AttributeSpec* attr = find_attribute(o->type, attribute);
    if (!attr) return "!";
    const std::string* value = stored_attribute(o->attributes, attribute);
    if (!value) return attr->unset;
    // Band values are lower-cased again on read, since stored values may come from outside Modify.
    return attr->kind == AttributeKind::Band ? lower(*value) : *value;
}

// Applies the statements of one Modify to one layout.
class Modification {
public:
    Modification(Layout& layout, const ExpressionContext* context) : layout_(layout), context_(context) {}

    // The `start` of each statement is the column reported when the statement itself fails; a
    // reading error reports where the reader stopped instead.
    std::string apply(const std::string& text) {
        StatementReader in(text);
        std::string error;
        while (!in.at_end()) {
            const std::size_t start = in.position();
            const std::string word = in.word();
            const std::string keyword = lower(word);
            if (keyword == "create") {
                const std::string type = in.word();
                if (in.peek() != '(') return fail(in.position(), "语法错误");
                in.take();
                std::vector<std::pair<std::string, std::string>> attributes;
                while (in.peek() != ')') {
                    // peek() gives '\0' at the end, never ")", so this check is what stops an
                    // unclosed create from looping forever.
                    if (in.at_end()) return fail(start, "create缺少结束括号");
                    const std::size_t at = in.position();
                    std::string name = in.word(), value;
                    if (name.empty() || in.peek() != '=') return fail(at, "语法错误");
                    in.take();
                    if (!in.value(true, value, error)) return fail(in.position(), error);
                    attributes.emplace_back(std::move(name), std::move(value));
                }
                // Consumes the ")" that ended the attribute loop.
                in.take();
                error = create_object(type, attributes);
            } else if (keyword == "destroy") {
                const std::string name = in.word();
                if (name.empty()) return fail(in.position(), "此处应有名称");
                error = destroy_named(name);
            } else {
                std::string value;
                if (word.empty() || in.peek() != '=') return fail(start, "语法错误");
                in.take();
                if (!in.value(false, value, error)) return fail(in.position(), error);
                error = assign(word, value);
            }
            // A statement refused during its application reports the column where that statement
            // began.
            if (!error.empty()) return fail(start, error);
        }
        return "";
    }

    static std::string fail(std::size_t at, const std::string& why) {
        // The line is always 1 and the column is the byte offset plus one. For example, an error
        // at offset 0 reads column 1.
        return "第1行第" + std::to_string(at + 1) + "列:" + why;
    }

private:
    // Expressions are validated by a trial parse, so an assignment that names a column the layout
    // lacks, or a describe() without a context, is refused.
    std::string check_value(const AttributeSpec& attr, const std::string& value) const {
        if (attr.kind == AttributeKind::Expression) {
            std::string error;
            return RowExpression::parse(value, layout_, error, context_) ? "" : "表达式错误:" + error;
        }
        return check_attribute_value(attr.kind, value);
    }

    std::string assign(const std::string& target, const std::string& value) {
        const std::size_t dot = target.find('.');
        if (dot == std::string::npos) return "语法错误";
        const std::string object = lower(target.substr(0, dot)), attribute = lower(target.substr(dot + 1));
        if (object == "datawindow") {
            const AttributeSpec* attr = find_attribute("datawindow", attribute);
            if (!attr) return "未知属性" + attribute;
            if (std::string why = check_value(*attr, value); !why.empty()) return why;
            store(layout_.attributes, "datawindow." + attribute, value);
            return "";
        }
        LayoutObject* o = layout_.find_object(object);
        if (!o) return "未知对象" + object;
        const AttributeSpec* attr = find_attribute(o->type, attribute);
        if (!attr) return "未知属性" + attribute;
        if (std::string why = check_value(*attr, value); !why.empty()) return why;
        // Band values are stored lower-cased; store also drops any old entry spelled in another
        // case.
        store(o->attributes, attribute, attr->kind == AttributeKind::Band ? lower(value) : value);
        return "";
    }

    std::string create_object(const std::string& type,
                              const std::vector<std::pair<std::string, std::string>>& attributes) {
        // Builds the object aside and adds it to the layout only after every check passes, so a
        // refused create leaves the layout untouched.
        LayoutObject o{lower(type), "", {}};
        if (o.type != "compute" && o.type != "text") return "不能创建" + type + "对象";
        for (const auto& [name, value] : attributes) {
            const std::string attribute = lower(name);
            if (attribute == "name") {
                o.name = value;
                continue;
            }
            const AttributeSpec* attr = find_attribute(o.type, attribute);
            // "name" is taken apart from the attribute table. Read-only attributes cannot be given
            // at creation, and a repeated attribute keeps its last value.
            if (!attr || attr->kind == AttributeKind::ReadOnly) return "未知属性" + name;
            if (std::string why = check_value(*attr, value); !why.empty()) return why;
            o.attributes[attribute] = attr->kind == AttributeKind::Band ? lower(value) : value;
        }
        if (!is_name(o.name)) return "此处应有名称";
        // "datawindow" is refused as a name because it would shadow the layout's own attributes in
        // assign and describe.
        if (lower(o.name) == "datawindow" || layout_.find_object(o.name)) return "名称" + o.name + "已被使用";
        if (o.type == "compute" && !o.attributes.count("expression")) return "此处应有表达式";
        layout_.objects.push_back(std::move(o));
        return "";
    }

    std::string destroy_named(const std::string& name) {
        auto& objects = layout_.objects;
        const std::string wanted = lower(name);
        // Removes only the first object whose name matches in any case.
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (lower(it->name) == wanted) {
                objects.erase(it);
                return "";
            }
        return "未知对象" + name;
    }

    Layout& layout_;
    const ExpressionContext* context_;
};

}  // namespace

// Splits the names on blanks and answers each one on its own line. For example, "t1.x t1.band"
// gives two lines. With no layout every answer is "!", and an empty or all-blank request answers a
// single "!".
std::string describe_layout(const Layout* layout, const std::string& sort, const std::string& names) {
    std::istringstream in(names);
    std::string name, out;
    bool first = true;
    while (in >> name) {
        out += (first ? "" : "\n") + (layout ? describe_one(*layout, sort, name) : std::string("!"));
        first = false;
    }
    return first ? "!" : out;
}

std::string modify_layout(Layout* layout, const std::string& statements, const ExpressionContext* context) {
    // Without a layout, the error is reported at column 1 and nothing is parsed.
    if (!layout) return Modification::fail(0, "未指定数据窗口对象");
    return Modification(*layout, context).apply(statements);
}

// Tries the exact key first, then scans for a key equal to `name` once lower-cased; `name` is
// expected to be lower case already.
const std::string* stored_attribute(const std::map<std::string, std::string>& attributes, const std::string& name) {
    auto exact = attributes.find(name);
    if (exact != attributes.end()) return &exact->second;
    for (const auto& [k, v] : attributes)
        if (lower(k) == name) return &v;
    return nullptr;
}

}  // namespace tollmere
