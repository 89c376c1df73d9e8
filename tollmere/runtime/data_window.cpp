/*
 * DataWindow answers attribute queries and applies edits to its layout through text commands.
 * Describe returns strings, with "!" for anything it cannot answer. Modify parses a statement list
 * with StatementReader and either assigns an attribute, creates a compute or text object, or
 * destroys an object, checking values against the attribute table. Describe, Modify, SetRedraw,
 * SetSort and Sort pass their argument and answer to record. Names match ignoring ASCII case, and
 * assigned attribute keys are stored lower-case.
 */
#include "tollmere/runtime/data_window.h"

#include <sstream>

#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An attribute's stored value by name, ASCII case ignored.
const std::string* stored(const std::map<std::string, std::string>& attributes, const std::string& name) {
    // An exact key wins; otherwise the first key whose lower-case form equals name, which every
    // caller here passes already lower-case.
    auto exact = attributes.find(name);
    if (exact != attributes.end()) return &exact->second;
    for (const auto& [k, v] : attributes)
        if (lower(k) == name) return &v;
    return nullptr;
}

bool is_name(const std::string& name) {
    // A name starts with an ASCII letter or underscore and continues with letters, digits or
    // underscores; any byte of 0x80 or more makes it invalid.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Reads statements: words, "=" and values (bare, '...' or "..."), with the position of each
// for the error text.
class StatementReader {
public:
    explicit StatementReader(const std::string& text) : s_(text) {}

    // Blanks are skipped first, so position() after at_end or peek points at the next token, which
    // the error columns report.
    bool at_end() {
        skip();
        return i_ >= s_.size();
    }
    std::size_t position() const { return i_; }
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
        // Empty when the next character is already a delimiter, such as "=" after a blank; callers
        // treat empty as a syntax error.
        return s_.substr(start, i_ - start);
    }
    // A value; a bare one ends at a blank, or at ")" inside a create. false with `error` set.
    bool value(bool in_create, std::string& out, std::string& error) {
        skip();
        out.clear();
        if (i_ >= s_.size()) {
            error = "value expected";
            return false;
        }
        const char quote = s_[i_];
        if (quote == '\'' || quote == '"') {
            ++i_;
            while (i_ < s_.size()) {
                const unsigned char b = static_cast<unsigned char>(s_[i_]);
                // A byte of 0x80 or more carries the next byte with it, so a GBK trail byte equal
                // to the quote or '~' neither ends nor escapes the string.
                if (b >= 0x80 && i_ + 1 < s_.size()) {  // a double-byte character, trail byte included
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
            error = "unterminated string";
            return false;
        }
        std::size_t start = i_;
        while (i_ < s_.size() && !blank(s_[i_]) && !(in_create && s_[i_] == ')')) ++i_;
        out = s_.substr(start, i_ - start);
        if (out.empty()) {
            error = "value expected";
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

}  // namespace

int DataWindow::set_dataobject(const Text& name) {
    dataobject_ = name;
    int rc = 1;
    // An empty name clears the data store and returns 1; a null name also clears it but returns
    // -1. layout_replaced runs in every case.
    if (name.is_null() || name.value().empty()) {
        data_ = DataStore();
        rc = name.is_null() ? -1 : 1;
    } else {
        rc = data_.set_dataobject(registry_, name.value());
    }
    layout_replaced();
    return rc;
}

std::string DataWindow::describe(const std::string& names) {
    std::string answer = describe_unrecorded(names);
    record("Describe", names, answer);
    return answer;
}

std::string DataWindow::describe_unrecorded(const std::string& names) const {
    std::istringstream in(names);
    std::string name, out;
    bool first = true;
    while (in >> name) {
        out += (first ? "" : "\n") + describe_one(name);
        first = false;
    }
    // Input naming nothing answers "!"; several names give one answer each, joined by newlines in
    // their order.
    return first ? "!" : out;
}

std::string DataWindow::describe_one(const std::string& name) const {
    if (!has_layout()) return "!";
    const std::size_t dot = name.find('.');
    // Every query is object.attribute split at the first dot, so "datawindow.table.sort" reaches
    // the table.sort case below.
    if (dot == std::string::npos) return "!";
    const std::string object = lower(name.substr(0, dot)), attribute = lower(name.substr(dot + 1));
    const Layout& l = layout();
    if (object == "datawindow") {
        if (attribute == "objects") {
            std::string list;
            // Object names come tab-separated, in layout order.
            for (std::size_t i = 0; i < l.objects.size(); ++i) list += (i ? "\t" : "") + l.objects[i].name;
            return list;
        }
        if (attribute == "table.sort") return sort_report();
        const AttributeSpec* attr = find_attribute("datawindow", attribute);
        if (!attr) return "!";
        const std::string* value = stored(l.attributes, "datawindow." + attribute);
        return value ? *value : attr->unset;
    }
    const LayoutObject* o = l.find_object(object);
    if (!o) return "!";
    if (attribute == "name") return o->name;
    if (attribute == "type") return lower(o->type);
    const AttributeSpec* attr = find_attribute(o->type, attribute);
    if (!attr) return "!";
    const std::string* value = stored(o->attributes, attribute);
    if (!value) return attr->unset;
    // Band values are kept lower-case when assigned and reported lower-case here too.
    return attr->kind == AttributeKind::Band ? lower(*value) : *value;
}

std::string DataWindow::sort_report() const {
    // Rebuilds the sort spec as items joined by ", ", each direction D or A; anything other than d
    // or D, including none, reads as ascending: "price d,name" gives "price D, name A".
    std::stringstream items(data_.sort_spec());
    std::string item, out;
    while (std::getline(items, item, ',')) {
        std::istringstream words(item);
        std::string column, direction;
        // Empty items, such as a trailing comma, are skipped.
        if (!(words >> column)) continue;
        words >> direction;
        out += (out.empty() ? "" : ", ") + column + (upper(direction) == "D" ? " D" : " A");
    }
    return out;
}

std::string DataWindow::modify(const std::string& statements) {
    std::string answer = apply_statements(statements);
    record("Modify", statements, answer);
    return answer;
}

std::string DataWindow::apply_statements(const std::string& text) {
    StatementReader in(text);
    auto fail = [](std::size_t at, const std::string& why) {
        return "Line 1 Column " + std::to_string(at + 1) + ": " + why + ".";
    };
    if (!has_layout()) return fail(0, "no layout is assigned");
    std::string error;
    // Statements apply one at a time; the first error stops the rest, while earlier statements
    // stay applied.
    while (!in.at_end()) {
        const std::size_t start = in.position();
        const std::string word = in.word();
        const std::string keyword = lower(word);
        if (keyword == "create") {
            const std::string type = in.word();
            if (in.peek() != '(') return fail(in.position(), "incorrect syntax");
            in.take();
            std::vector<std::pair<std::string, std::string>> attributes;
            // at_end is checked inside the loop because peek answers '\0' at the end, never ")".
            while (in.peek() != ')') {
                if (in.at_end()) return fail(start, "unterminated create");
                const std::size_t at = in.position();
                std::string name = in.word(), value;
                if (name.empty() || in.peek() != '=') return fail(at, "incorrect syntax");
                in.take();
                if (!in.value(true, value, error)) return fail(in.position(), error);
                attributes.emplace_back(std::move(name), std::move(value));
            }
            // Consumes the ")" that ended the attribute list.
            in.take();
            error = create_object(type, attributes);
        } else if (keyword == "destroy") {
            const std::string name = in.word();
            if (name.empty()) return fail(in.position(), "name expected");
            error = destroy_named(name);
        } else {
            std::string value;
            // Any other statement must be object.attribute=value; assign splits and validates the
            // target.
            if (word.empty() || in.peek() != '=') return fail(start, "incorrect syntax");
            in.take();
            if (!in.value(false, value, error)) return fail(in.position(), error);
            error = assign(word, value);
        }
        if (!error.empty()) return fail(start, error);
    }
    return "";
}

std::string DataWindow::check_value(const AttributeSpec& attr, const std::string& value) const {
    // Expressions are validated by parsing them against the current layout; other kinds go to
    // check_attribute_value.
    if (attr.kind == AttributeKind::Expression) {
        std::string error;
        return RowExpression::parse(value, layout(), error, &context_) ? "" : "bad expression: " + error;
    }
    return check_attribute_value(attr.kind, value);
}

std::string DataWindow::assign(const std::string& target, const std::string& value) {
    const std::size_t dot = target.find('.');
    if (dot == std::string::npos) return "incorrect syntax";
    const std::string object = lower(target.substr(0, dot)), attribute = lower(target.substr(dot + 1));
    Layout& l = data_.presentation();
    if (object == "datawindow") {
        const AttributeSpec* attr = find_attribute("datawindow", attribute);
        if (!attr) return "unknown attribute " + attribute;
        if (std::string why = check_value(*attr, value); !why.empty()) return why;
        // Every stored spelling of the key is erased first, so the map keeps one lower-case entry
        // per attribute.
        for (auto it = l.attributes.begin(); it != l.attributes.end();)  // one entry per name
            it = lower(it->first) == "datawindow." + attribute ? l.attributes.erase(it) : std::next(it);
        l.attributes["datawindow." + attribute] = value;
        return "";
    }
    LayoutObject* o = l.find_object(object);
    if (!o) return "unknown object " + object;
    const AttributeSpec* attr = find_attribute(o->type, attribute);
    if (!attr) return "unknown attribute " + attribute;
    if (std::string why = check_value(*attr, value); !why.empty()) return why;
    for (auto it = o->attributes.begin(); it != o->attributes.end();)
        it = lower(it->first) == attribute ? o->attributes.erase(it) : std::next(it);
    o->attributes[attribute] = attr->kind == AttributeKind::Band ? lower(value) : value;
    return "";
}

std::string DataWindow::create_object(const std::string& type,
                               const std::vector<std::pair<std::string, std::string>>& attributes) {
    // Only compute and text objects can be created; the type is kept lower-case.
    LayoutObject o{lower(type), "", {}};
    if (o.type != "compute" && o.type != "text") return "cannot create a " + type;
    for (const auto& [name, value] : attributes) {
        const std::string attribute = lower(name);
        // "name" is not looked up in the attribute table; it becomes the object's name, the last
        // one given winning.
        if (attribute == "name") {
            o.name = value;
            continue;
        }
        const AttributeSpec* attr = find_attribute(o.type, attribute);
        // A read-only attribute is refused at creation as if it were unknown.
        if (!attr || attr->kind == AttributeKind::ReadOnly) return "unknown attribute " + name;
        if (std::string why = check_value(*attr, value); !why.empty()) return why;
        o.attributes[attribute] = attr->kind == AttributeKind::Band ? lower(value) : value;
    }
    // Name checks follow the attribute loop, so a bad attribute is reported first; nothing is
    // added until every check passes.
    if (!is_name(o.name)) return "name expected";
    if (lower(o.name) == "datawindow" || layout().find_object(o.name)) return "name " + o.name + " is taken";
    // A compute must bring an expression, found under its lower-case key.
    if (o.type == "compute" && !o.attributes.count("expression")) return "expression expected";
    data_.presentation().objects.push_back(std::move(o));
    return "";
}

std::string DataWindow::destroy_named(const std::string& name) {
    auto& objects = data_.presentation().objects;
    const std::string wanted = lower(name);
    // Removes the first object whose name matches ignoring case.
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (lower(it->name) == wanted) {
            objects.erase(it);
            return "";
        }
    return "unknown object " + name;
}

int DataWindow::set_redraw(bool on) {
    redraw_ = on;
    record("SetRedraw", on ? "true" : "false", "1");
    return 1;
}

int DataWindow::set_sort(const Text& order) {
    // A null order returns -1 without touching the store, and the recorded argument is then empty.
    const int rc = order.is_null() ? -1 : data_.set_sort(order.value());
    record("SetSort", order.value_or(""), std::to_string(rc));
    return rc;
}

int DataWindow::sort() {
    const int rc = data_.sort();
    record("Sort", "", std::to_string(rc));
    return rc;
}

long DataWindow::insert_row(long before) { return data_.insert_row(before); }

// Text objects and buttons show their stored text, columns the row's item text, computes their
// evaluated expression; any other type, or anything missing or unparsable, shows an empty string.
std::string DataWindow::shown_text(const LayoutObject& object, long row) const {
    const std::string type = lower(object.type);
    if (type == "text" || type == "button") {
        const std::string* text = stored(object.attributes, "text");
        return text ? *text : "";
    }
    if (type == "column") return data_.get_item_text(row, object.name).value_or("");
    if (type != "compute") return "";
    const std::string* expression = stored(object.attributes, "expression");
    if (!expression) return "";
    std::string error;
    // The expression is parsed again on each call against the current layout.
    auto compiled = RowExpression::parse(*expression, layout(), error, &context_);
    if (!compiled) return "";
    return compiled->evaluate(expression_row(row)).as_text().value_or("");
}

std::vector<Value> DataWindow::expression_row(long row) const {
    // One value per layout column in order, plus the row number last; a row outside 1..row_count
    // leaves all default values, so 3 columns give 4 entries either way.
    std::vector<Value> values(layout().columns.size() + 1);
    if (row < 1 || row > row_count()) return values;
    for (std::size_t c = 0; c + 1 < values.size(); ++c) values[c] = data_.get_item(row, layout().columns[c].name);
    values.back() = Value(row);
    return values;
}

}  // namespace tollmere
