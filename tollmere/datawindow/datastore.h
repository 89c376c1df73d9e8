// The DataStore: rows of a layout held in memory. Rows are numbered from 1. Operations answer
// the way the 4GL runtime answers: insert_row gives the new row's number (below 1 on failure),
// find gives the first matching row (0 when none, below 0 for a bad expression), retrieve and
// import give a row count (below 0 on failure), the others 1 on success and -1 on failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tollmere/base/clock.h"
#include "tollmere/base/value.h"
#include "tollmere/database/sql_result.h"
#include "tollmere/datawindow/layout.h"
#include "tollmere/datawindow/layout_registry.h"

namespace tollmere {

class Transaction;

enum class SaveAsType { Text, dBASE3 };

class DataStore {
public:
    DataStore() = default;
    explicit DataStore(Layout layout);

    // The layout found by name through the library search list; -1 when there is none (the
    // DataStore then has no layout and every row operation fails).
    [[nodiscard]] int set_dataobject(const LayoutRegistry& registry, const std::string& name);
    const std::string& dataobject() const { return layout_.name; }
    bool has_layout() const { return has_layout_; }
    const Layout& layout() const { return layout_; }

    void set_transaction(Transaction& transaction) { transaction_ = &transaction; }

    // Runs the layout's query with the arguments; replaces the rows. Rows, or -1.
    [[nodiscard]] long retrieve(const std::vector<Value>& args = {});

    // A new row before `before`, or at the end when `before` is 0 (or past the end): NULL but
    // for the columns with an initial value. It counts as untouched until a cell is set, so an
    // update leaves it out.
    long insert_row(long before = 0);
    int delete_row(long row);
    void reset();  // drops every row, deleted ones included, as if freshly retrieved empty
    long row_count() const { return long(rows_.size()); }

    // The value is converted to the column's type. -1 for a bad row or column.
    int set_item(long row, const std::string& column, const Value& value);
    // NULL for a bad row or column.
    Value get_item(long row, const std::string& column) const;
    Text get_item_text(long row, const std::string& column) const;

    // First row from `start` to `end` (backwards when end < start) where `expression` holds.
    long find(const std::string& expression, long start, long end) const;
    // Sort order: "col [A|D], col2 [A|D]"; blank means none. A name is a column or a computed
    // field of the detail band. -1 for an unknown name.
    int set_sort(const std::string& order);
    int sort();  // stable, by that order

    // A dBase file (.dbf) or a text file of tab-separated values, one row per line; the rows
    // are appended. The rows imported; -1 when the file holds no row, -2 for an empty text
    // file, -3 without a layout, -4 for a damaged or foreign dBase file, -5 when the file is
    // missing or cannot be read.
    [[nodiscard]] long import_file(const std::string& gbk_path);
    // A dBase file carries the date of its save, read from this clock (the machine's without one).
    void set_clock(const Clock& clock) { clock_ = &clock; }
    [[nodiscard]] int save_as(const std::string& gbk_path, SaveAsType type);
    // Why the last dBase import or save that failed did, for a line in a log.
    const std::string& file_error() const { return file_error_; }
    // The database's text for the last retrieve, update or re-read that failed.
    const std::string& database_error() const { return database_error_; }

    // The layout's objects and attributes, read and changed as layout_statements.h says (the
    // data window control answers through the same): modify takes statements such as
    // "memo.width = 372" or "p_1.Filename='logo.bmp'" and returns "" or an error text naming
    // the first bad one; describe gives the value of each blank-separated name, one per line,
    // "!" for an object or attribute the layout does not have.
    std::string modify(const std::string& text);
    std::string describe(const std::string& names) const;

    // Writes deleted, changed and inserted rows to the layout's update table on the
    // transaction; does not commit. A changed row is written only where its key and the
    // original values of the columns it writes still match, a deleted one only where its key
    // and every updatable column still match (NULL matches NULL); an UPDATE or DELETE that
    // finds no row (changed or deleted underneath) fails the update. Identity columns are
    // read back into inserted rows. 1, or -1: the caller rolls back, and the rows keep their
    // changes so that the save can be tried again. With reset_flags false the rows keep them
    // after a success too, until reset_update(): for a caller whose COMMIT may still fail.
    [[nodiscard]] int update(bool reset_flags = true);
    // The transaction's text when an update met a row changed or deleted underneath.
    static constexpr const char* kChangedUnderneath = "数据已被其他前台修改或删除";
    // After an update that met rows another desk changed or deleted underneath: each retrieved
    // or deleted row whose original values the database no longer holds takes the database's
    // row as it stands now (a deleted one stays deleted), one the database no longer holds
    // leaves, and every other row keeps its edits, so the next update can succeed. The rows
    // re-read, or -1 when the read failed or the layout has no key.
    [[nodiscard]] long reread_conflicts();
    // Marks every row as just retrieved and forgets the deleted ones. 1.
    int reset_update();

private:
    enum class RowState { New, NewModified, NotModified, DataModified };
    struct Row {
        std::vector<Value> values;
        std::vector<Value> original;
        RowState state = RowState::NewModified;
    };
    bool valid_row(long row) const { return row >= 1 && row <= row_count(); }
    Value typed(const Value& v, ColumnType type) const;

    // update() in its steps: the columns it finds rows by and writes, one statement for each
    // row that changed (in the order deleted rows, then the rows as they stand), and running
    // them until one fails.
    struct UpdateColumns {
        std::vector<std::size_t> keys;     // a retrieved row is found by these ...
        std::vector<std::size_t> written;  // ... and these are written: updatable, not identity
    };
    struct RowStatement {
        std::string sql;
        std::vector<Value> params;
        Row* inserted = nullptr;  // an INSERT's row, which reads its identity columns back;
                                  // any other statement fails when it finds no row
    };
    UpdateColumns update_columns() const;
    bool needs_keys() const;
    std::vector<RowStatement> update_statements(const UpdateColumns& columns);
    std::string where_unchanged(const Row& row, const UpdateColumns& columns, const std::vector<std::size_t>& checked,
                                std::vector<Value>& params) const;
    RowStatement delete_statement(const Row& row, const UpdateColumns& columns) const;
    std::optional<RowStatement> change_statement(const Row& row, const UpdateColumns& columns) const;
    RowStatement insert_statement(Row& row, const UpdateColumns& columns) const;
    bool run(const RowStatement& statement);
    bool failed(const SqlResult& result);  // keeps the result's text; false

    Layout layout_;
    bool has_layout_ = false;
    Transaction* transaction_ = nullptr;
    const Clock* clock_ = nullptr;
    std::string file_error_;
    std::string database_error_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    std::vector<Value> retrieve_args_;
    std::string sort_;
};

}  // namespace tollmere
