/*
 * Keeps a DataStore's rows with their retrieved originals and states, holds deleted rows apart,
 * and writes changes back through the Transaction. retrieve reads the layout's select into typed
 * rows, and set_item marks rows modified. update turns row states into bound DELETE, UPDATE and
 * INSERT statements whose WHERE checks the original values, and reset_update then makes the
 * current values the originals. Sorting parses the order text again at each sort. Import and save
 * go through tab-separated text or dBASE files, and reread_conflicts brings retrieved rows back in
 * line with the database.
 */
#include "tollmere/datawindow/datastore.h"

#include "tollmere/base/failure.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tollmere/base/file_path.h"
#include "tollmere/base/text.h"
#include "tollmere/database/transaction.h"
#include "tollmere/datawindow/dbase_file.h"
#include "tollmere/datawindow/layout_statements.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {
namespace {

// Only these two types refuse text that holds no number on retrieve.
bool numeric(ColumnType type) { return type == ColumnType::Long || type == ColumnType::Decimal; }

struct SortKey {
    // When computed is null, column is a 0-based index into a row's values.
    int column;  // -1: the computed field's expression gives the value
    bool ascending;
    std::shared_ptr<RowExpression> computed;
};

// A computed field of the detail band sorts by its expression.
std::shared_ptr<RowExpression> detail_compute(const Layout& layout, const std::string& name) {
    const LayoutObject* o = layout.find_object(name);
    // A compute in another band is no sort key; one with no band attribute counts as detail.
    if (!o || o->type != "compute") return nullptr;
    auto band = o->attributes.find("band");
    if (band != o->attributes.end() && lower(band->second) != "detail") return nullptr;
    auto expression = o->attributes.find("expression");
    if (expression == o->attributes.end()) return nullptr;
    std::string error;
    // A parse error gives null, which refuses the whole order.
    return RowExpression::parse(expression->second, layout, error);
}

// "col A, col2 D" (the direction defaults to A; "#n" names the n-th column).
bool parse_sort(const std::string& order, const Layout& layout, std::vector<SortKey>& keys) {
    keys.clear();
    std::stringstream items(order);
    std::string item;
    // An empty item is skipped, so "a,,b" sorts by a then b and "" gives no keys and succeeds.
    while (std::getline(items, item, ',')) {
        std::istringstream words(item);
        std::string name, dir;
        if (!(words >> name)) continue;
        words >> dir;
        std::string d = upper(dir);
        // Any direction but A or D, in either case, refuses the whole order; words after the
        // direction are ignored.
        if (!d.empty() && d != "A" && d != "D") return false;
        // "#2" gives index 1. A "#n" outside the columns is refused, never looked up as a compute.
        int index = name[0] == '#' ? to_integer(name.substr(1)) - 1 : layout.column_index(name);
        if (index >= 0 && index < int(layout.columns.size())) {
            keys.push_back({index, d != "D", nullptr});
            continue;
        }
        std::shared_ptr<RowExpression> computed = name[0] == '#' ? nullptr : detail_compute(layout, name);
        if (!computed) return false;
        keys.push_back({-1, d != "D", std::move(computed)});
    }
    return true;
}

}  // namespace

// Starts with no rows and no sort; reread_conflicts uses it for a fresh read.
DataStore::DataStore(Layout layout) : layout_(std::move(layout)), has_layout_(true) {}

int DataStore::set_dataobject(const LayoutRegistry& registry, const std::string& name) {
    // Rows, deleted rows and the sort order go whether or not the name is found.
    rows_.clear();
    deleted_.clear();
    sort_.clear();
    const Layout* found = registry.find(name);
    if (!found) {
        // An unknown name is kept on an empty layout.
        layout_ = Layout{};
        layout_.name = name;
        has_layout_ = false;
        return -1;
    }
    layout_ = *found;
    has_layout_ = true;
    return 1;
}

Value DataStore::typed(const Value& v, ColumnType type) const {
    // NULL stays NULL whatever the type; Date and DateTime both become datetime values.
    if (v.is_null()) return v;
    switch (type) {
        case ColumnType::Text: return Value(v.as_text());
        case ColumnType::Long: return Value(v.as_long());
        case ColumnType::Decimal: return Value(v.as_decimal());
        case ColumnType::Date:
        case ColumnType::DateTime: return Value(v.as_datetime());
    }
    return v;
}

long DataStore::retrieve(const std::vector<Value>& args) {
    database_error_.clear();
    // Fails without setting database_error_ when there is no layout, transaction or select.
    if (!has_layout_ || !transaction_ || layout_.select.empty()) return -1;
    // Kept so that reread_conflicts can run the same select again.
    retrieve_args_ = args;
    std::vector<std::vector<Value>> result;
    // A failed query leaves the current rows as they were.
    if (const SqlResult read = transaction_->query(layout_.select, args, result); read.failed()) {
        database_error_ = read.error;
        return -1;
    }
    // A numeric column takes no text that holds no number: the retrieve fails as the server's
    // conversion would, rather than keeping 0 in its place.
    for (const auto& values : result)
        for (std::size_t c = 0; c < layout_.columns.size() && c < values.size(); ++c)
            if (numeric(layout_.columns[c].type) && !holds_number(values[c])) {
                // Every value is checked before the rows are cleared, so a bad one leaves the old
                // rows in place. note_failure also fills the transaction's result attributes.
                database_error_ = transaction_->note_failure(not_a_number(values[c].as_text().value_or(""))).error;
                return -1;
            }
    rows_.clear();
    deleted_.clear();
    for (auto& values : result) {
        Row row;
        row.values.resize(layout_.columns.size());
        // Extra result columns are dropped, and missing ones keep their default value.
        for (std::size_t c = 0; c < row.values.size() && c < values.size(); ++c)
            row.values[c] = typed(values[c], layout_.columns[c].type);
        // The copy the update's WHERE matches against.
        row.original = row.values;
        row.state = RowState::NotModified;
        rows_.push_back(std::move(row));
    }
    // A set sort order applies to the rows just read.
    if (!sort_.empty()) sort();
    return row_count();
}

long DataStore::insert_row(long before) {
    if (!has_layout_) return -1;
    if (before < 0) return -1;
    Row row;
    row.values.resize(layout_.columns.size());
    for (std::size_t c = 0; c < row.values.size(); ++c)
        if (layout_.columns[c].initial) row.values[c] = typed(Value(*layout_.columns[c].initial), layout_.columns[c].type);
    // New, not NewModified: a row that is never set is not inserted by update.
    row.state = RowState::New;
    // 0 or a row past the end appends. With 3 rows, before 0 or 7 gives 4, while before 2 inserts
    // at 2 and gives 2.
    if (before == 0 || before > row_count()) {
        rows_.push_back(std::move(row));
        return row_count();
    }
    rows_.insert(rows_.begin() + (before - 1), std::move(row));
    return before;
}

int DataStore::delete_row(long row) {
    if (!valid_row(row)) return -1;
    Row r = std::move(rows_[std::size_t(row - 1)]);
    rows_.erase(rows_.begin() + (row - 1));
    // A row never written to the database needs no delete there.
    if (r.state == RowState::NotModified || r.state == RowState::DataModified) deleted_.push_back(std::move(r));
    return 1;
}

void DataStore::reset() {
    rows_.clear();
    deleted_.clear();
}

int DataStore::set_item(long row, const std::string& column, const Value& value) {
    int c = layout_.column_index(column);
    if (!valid_row(row) || c < 0) return -1;
    Row& r = rows_[std::size_t(row - 1)];
    r.values[std::size_t(c)] = typed(value, layout_.columns[std::size_t(c)].type);
    // New becomes NewModified and NotModified becomes DataModified; rows already modified keep
    // their state.
    if (r.state == RowState::New) r.state = RowState::NewModified;
    if (r.state == RowState::NotModified) r.state = RowState::DataModified;
    return 1;
}

Value DataStore::get_item(long row, const std::string& column) const {
    int c = layout_.column_index(column);
    if (!valid_row(row) || c < 0) return Value();
    return rows_[std::size_t(row - 1)].values[std::size_t(c)];
}

Text DataStore::get_item_text(long row, const std::string& column) const { return get_item(row, column).as_text(); }

long DataStore::find(const std::string& expression, long start, long end) const {
    if (!has_layout_) return -1;
    std::string error;
    auto expr = RowExpression::parse(expression, layout_, error);
    // An expression that does not parse gives -1 even with no rows; a parsed one over no rows
    // gives 0.
    if (!expr) return -1;
    if (rows_.empty()) return 0;
    // Arithmetic that leaves the range of numbers is an error of the expression, like a
    // column that does not exist: no row can be said to match it.
    try {
        // start ≤ end searches forward, otherwise backward, both clamped to 1..row_count. With 5
        // rows, start 10 and end 3 check rows 5, 4 and 3.
        if (end >= start) {
            for (long r = std::max(start, 1L); r <= std::min(end, row_count()); ++r)
                if (expr->holds(rows_[std::size_t(r - 1)].values)) return r;
        } else {
            for (long r = std::min(start, row_count()); r >= std::max(end, 1L); --r)
                if (expr->holds(rows_[std::size_t(r - 1)].values)) return r;
        }
    } catch (const AmountOutOfRange&) {
        return -1;
    }
    return 0;
}

int DataStore::set_sort(const std::string& order) {
    std::vector<SortKey> keys;
    // Parses only to validate; sort() builds the keys again from sort_.
    if (!has_layout_ || !parse_sort(order, layout_, keys)) return -1;
    sort_ = order;
    return 1;
}

int DataStore::sort() {
    std::vector<SortKey> keys;
    if (!has_layout_ || !parse_sort(sort_, layout_, keys)) return -1;
    // An empty order moves nothing and still answers 1.
    if (keys.empty()) return 1;
    auto key_value = [](const SortKey& k, const Row& r) {
        return k.computed ? k.computed->evaluate(r.values) : r.values[std::size_t(k.column)];
    };
    // Stable, so rows equal on every key keep their order. Computed keys are evaluated anew at
    // each comparison, and D reverses only its own key.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        for (const SortKey& k : keys) {
            int c = compare(key_value(k, a), key_value(k, b));
            if (c != 0) return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return 1;
}

long DataStore::import_file(const std::string& gbk_path) {
    // Codes: -3 no layout, -5 file not opened, -2 file without lines, -1 no rows. A dBASE reader's
    // negative result is passed through.
    if (!has_layout_) return -3;
    std::vector<std::vector<Value>> imported;
    if (lower(right(gbk_path, 4)) == ".dbf") {
        long n = read_dbase(gbk_path, layout_.columns, imported, file_error_);
        if (n < 0) return n;
    } else {
        std::ifstream in(native_path(gbk_path), std::ios::binary);
        if (!in) return -5;
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            any = true;
            // Strips the CR of CRLF line ends.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A blank line adds no row but still counts as content, so it avoids -2.
            if (line.empty()) continue;
            std::vector<Value> values(layout_.columns.size());
            std::size_t start = 0;
            // Fields past the column count are ignored, and missing ones keep their default. Each
            // field is read as text and typed below.
            for (std::size_t c = 0; c < values.size(); ++c) {
                std::size_t tab = line.find('\t', start);
                values[c] = Value(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos) break;
                start = tab + 1;
            }
            imported.push_back(std::move(values));
        }
        if (!any) return -2;
    }
    if (imported.empty()) return -1;
    for (auto& values : imported) {
        Row row;
        row.values.resize(layout_.columns.size());
        for (std::size_t c = 0; c < row.values.size() && c < values.size(); ++c)
            row.values[c] = typed(values[c], layout_.columns[c].type);
        // NewModified, so the next update inserts them.
        row.state = RowState::NewModified;
        rows_.push_back(std::move(row));
    }
    return long(imported.size());
}

int DataStore::save_as(const std::string& gbk_path, SaveAsType type) {
    if (!has_layout_) return -1;
    if (type == SaveAsType::dBASE3) {
        std::vector<std::vector<Value>> values;
        for (const Row& r : rows_) values.push_back(r.values);
        // The store's clock, when one is set, dates the dBASE file.
        const DateTime saved_on = clock_ ? clock_->now() : SystemClock().now();
        return write_dbase(gbk_path, layout_.columns, values, saved_on, file_error_) ? 1 : -1;
    }
    std::ofstream out(native_path(gbk_path), std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    // Text output: tabs between columns, CRLF after each row, NULL as empty. Deleted rows are not
    // written.
    for (const Row& r : rows_) {
        for (std::size_t c = 0; c < r.values.size(); ++c)
            out << (c ? "\t" : "") << r.values[c].as_text().value_or("");
        out << "\r\n";
    }
    // What the stream still buffers is written at close: a full disk shows only there.
    out.close();
    return out.good() ? 1 : -1;
}

std::string DataStore::modify(const std::string& text) {
    // describe() in an expression being assigned reads this layout as it stands.
    struct Self : ExpressionContext {
        explicit Self(const DataStore& rows) : rows(rows) {}
        std::string describe(const std::string& names) const override { return rows.describe(names); }
        const DataStore& rows;
    } self(*this);
    // The context lets describe() in an assigned expression read this store's layout.
    return modify_layout(has_layout_ ? &layout_ : nullptr, text, &self);
}

std::string DataStore::describe(const std::string& names) const {
    return describe_layout(has_layout_ ? &layout_ : nullptr, sort_, names);
}

int DataStore::update(bool reset_flags) {
    database_error_.clear();
    if (!has_layout_ || !transaction_ || layout_.update_table.empty()) return -1;
    const UpdateColumns columns = update_columns();
    // Keys are needed only when deletions or changes are pending; inserts alone need none.
    if (columns.keys.empty() && needs_keys()) return -1;
    // The first failing statement stops the loop; statements already run stay in the transaction
    // and no flag is reset.
    for (const RowStatement& statement : update_statements(columns))
        if (!run(statement)) return -1;
    if (reset_flags) reset_update();
    return 1;
}

DataStore::UpdateColumns DataStore::update_columns() const {
    UpdateColumns columns;
    for (std::size_t c = 0; c < layout_.columns.size(); ++c) {
        const Column& column = layout_.columns[c];
        // A key column is also written if it is updatable.
        if (column.key) columns.keys.push_back(c);
        // Identity columns are never written; their numbers come from the database.
        if (column.updatable && !column.identity) columns.written.push_back(c);
    }
    return columns;
}

// A deleted or changed row is found by its key; an inserted one needs none.
bool DataStore::needs_keys() const {
    return !deleted_.empty() ||
           std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.state == RowState::DataModified; });
}

std::vector<DataStore::RowStatement> DataStore::update_statements(const UpdateColumns& columns) {
    std::vector<RowStatement> statements;
    // Deletions go first, then the rows in their current order; New and NotModified rows give no
    // statement.
    for (const Row& row : deleted_) statements.push_back(delete_statement(row, columns));
    for (Row& row : rows_) {
        if (row.state == RowState::DataModified) {
            if (std::optional<RowStatement> change = change_statement(row, columns)) statements.push_back(*change);
        } else if (row.state == RowState::NewModified) {
            statements.push_back(insert_statement(row, columns));
        }
    }
    return statements;
}

// The row as it was retrieved: its key, then the original value of each checked column. A
// NULL is matched with IS NULL, since "= NULL" matches nothing.
std::string DataStore::where_unchanged(const Row& row, const UpdateColumns& columns,
                                       const std::vector<std::size_t>& checked, std::vector<Value>& params) const {
    std::string where;
    auto match = [&](std::size_t c) {
        where += (where.empty() ? " WHERE " : " AND ") + layout_.columns[c].name;
        // Example: key id 7 and a checked name that was NULL give " WHERE id = ? AND name IS NULL"
        // with parameters [7].
        if (row.original[c].is_null()) {
            where += " IS NULL";
        } else {
            where += " = ?";
            // Parameters are appended as the text grows, so they follow the SET parameters the
            // caller pushed first.
            params.push_back(row.original[c]);
        }
    };
    for (std::size_t c : columns.keys) match(c);
    for (std::size_t c : checked)
        if (!layout_.columns[c].key) match(c);
    return where;
}

DataStore::RowStatement DataStore::delete_statement(const Row& row, const UpdateColumns& columns) const {
    RowStatement statement;
    // Every written column's original is checked, so a row another user changed is not deleted.
    statement.sql =
        "DELETE FROM " + layout_.update_table + where_unchanged(row, columns, columns.written, statement.params);
    return statement;
}

// Only the columns that changed are written, and only they are checked: another user's
// change to a column this row leaves alone is kept. Nothing when no column changed.
std::optional<DataStore::RowStatement> DataStore::change_statement(const Row& row,
                                                                   const UpdateColumns& columns) const {
    std::vector<std::size_t> changed;
    for (std::size_t c : columns.written)
        if (compare(row.values[c], row.original[c]) != 0 || row.values[c].is_null() != row.original[c].is_null())
            changed.push_back(c);
    if (changed.empty()) return std::nullopt;
    RowStatement statement;
    std::string set;
    for (std::size_t c : changed) {
        // Example: qty changed from 3 to 5 on key id 7 gives "UPDATE t SET qty = ? WHERE id = ?
        // AND qty = ?" with [5, 7, 3].
        set += (set.empty() ? "" : ", ") + layout_.columns[c].name + " = ?";
        statement.params.push_back(row.values[c]);
    }
    statement.sql = "UPDATE " + layout_.update_table + " SET " + set +
                    where_unchanged(row, columns, changed, statement.params);
    return statement;
}

DataStore::RowStatement DataStore::insert_statement(Row& row, const UpdateColumns& columns) const {
    RowStatement statement;
    std::string names, marks;
    for (std::size_t c : columns.written) {
        names += (names.empty() ? "" : ", ") + layout_.columns[c].name;
        marks += marks.empty() ? "?" : ", ?";
        statement.params.push_back(row.values[c]);
    }
    statement.sql = "INSERT INTO " + layout_.update_table + " (" + names + ") VALUES (" + marks + ")";
    // Points at the row in rows_ so that run can store the identity numbers into it.
    statement.inserted = &row;
    return statement;
}

// A statement for a retrieved row that found none means another user changed or deleted the
// row since it was retrieved: writing over it would lose that user's work. An inserted row
// takes the numbers the database gave its identity columns, also when a later statement
// fails: they are not written, so a second save inserts the row again.
bool DataStore::failed(const SqlResult& result) {
    // Records the error and answers false, so a caller can fail in one expression.
    database_error_ = result.error;
    return false;
}

bool DataStore::run(const RowStatement& statement) {
    const SqlResult written = transaction_->execute(statement.sql, statement.params);
    if (!written.ok()) return failed(written);
    // An UPDATE or DELETE that touched no row fails with kChangedUnderneath, recorded on the
    // transaction as well.
    if (!statement.inserted) return written.rows > 0 || failed(transaction_->note_failure(kChangedUnderneath));
    for (std::size_t c = 0; c < layout_.columns.size(); ++c) {
        if (!layout_.columns[c].identity) continue;
        Value number;
        // One "select @@identity" per identity column, after the insert.
        if (const SqlResult read = transaction_->select_into("select @@identity", {}, {number}); !read.ok())
            return failed(read);
        statement.inserted->values[c] = typed(number, layout_.columns[c].type);
    }
    return true;
}
long DataStore::reread_conflicts() {
    database_error_.clear();
    const UpdateColumns columns = update_columns();
    // Rows are matched by key, so a layout without keys gives -1.
    if (!has_layout_ || !transaction_ || columns.keys.empty()) return -1;
    DataStore fresh(layout_);
    fresh.set_transaction(*transaction_);
    // The fresh store runs the last retrieve's arguments; its error becomes this store's.
    if (fresh.retrieve(retrieve_args_) < 0) {
        database_error_ = fresh.database_error_;
        return -1;
    }
    auto same_key = [&](const std::vector<Value>& a, const std::vector<Value>& b) {
        return std::all_of(columns.keys.begin(), columns.keys.end(), [&](std::size_t c) { return compare(a[c], b[c]) == 0; });
    };
    // Each row is sought by its original key among all the fresh rows.
    auto now = [&](const Row& row) -> const Row* {
        for (const Row& f : fresh.rows_)
            if (same_key(f.values, row.original)) return &f;
        return nullptr;
    };
    long reread = 0;
    for (auto it = rows_.begin(); it != rows_.end();) {
        // New and NewModified rows are not sought and stay as they are.
        const bool retrieved = it->state == RowState::NotModified || it->state == RowState::DataModified;
        const Row* current = retrieved ? now(*it) : nullptr;
        if (retrieved && !current) {
            it = rows_.erase(it);  // deleted underneath: nothing is left to edit
            ++reread;
            continue;
        }
        // A retrieved row that differs in the database is replaced whole by the fresh row, which
        // is NotModified, so its edits are lost; each such row is counted.
        if (current && current->values != it->original) {
            *it = *current;
            ++reread;
        }
        ++it;
    }
    for (auto it = deleted_.begin(); it != deleted_.end();) {
        const Row* current = now(*it);
        if (!current) {
            // A deleted row already gone from the database is dropped without being counted.
            it = deleted_.erase(it);
            continue;
        }
        // Taking the current values as originals lets the DELETE's WHERE match again.
        if (current->values != it->original) it->original = current->values, ++reread;
        ++it;
    }
    return reread;
}

int DataStore::reset_update() {
    deleted_.clear();
    for (Row& r : rows_) {
        // A New row that was never set keeps its state and stays out of the next update; every
        // other row becomes NotModified with its current values as originals.
        if (r.state == RowState::New) continue;
        r.original = r.values;
        r.state = RowState::NotModified;
    }
    return 1;
}

}  // namespace tollmere
