// The terminal-to-printer settings editor without a screen: the grid dw_plane over
// mesk_sys_plane with its current row and column, the printer drop-down, and the add, delete
// and save buttons. A save writes every change in one update and one COMMIT; on any failure
// it rolls back, says so and why in a message box and keeps the edits, so the user can save
// again; rows another desk changed meanwhile are read again first (the other rows keep
// their edits). A grid that could not be read is never saved: its rows are not the table's.
#pragma once

#include <string>
#include <vector>

#include "tollmere/datawindow/data_window_control.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_registry.h"

namespace tollmere {

class Globals;

class TerminalPrinterEditor {
public:
    explicit TerminalPrinterEditor(Globals& globals);

    // The grid takes sqlca and retrieves every terminal; the rows retrieved, or -1 with the
    // database's text in read_failure().
    [[nodiscard]] long retrieve();
    // Why the last retrieve failed; "" after one that read the table.
    const std::string& read_failure() const { return read_failure_; }
    // Fills the drop-down of vch_print, one entry per name, in order.
    void fill_printers(const std::vector<std::string>& names);

    const DataStore& grid() const { return dw_plane_.rows(); }
    // The grid control itself, for a view that draws it; its current row and column are the
    // editor's.
    DataWindowControl& control() { return dw_plane_; }
    const DataStore& printer_dropdown() const { return printers_; }
    std::vector<std::string> printers() const;

    // Where the user is: row 0 when the grid is empty.
    long current_row() const { return dw_plane_.get_row(); }
    const std::string& current_column() const { return dw_plane_.get_column_name(); }
    // The user moves to a cell (a row out of range or an unknown column changes nothing).
    void set_current(long row, const std::string& column);
    // The user types into a cell; -1 for a bad row or column.
    int set_item(long row, const std::string& column, const Value& value);

    // cb_add: a new row at the end, which becomes the current row.
    void add();
    // cb_delete: the current row leaves the grid (and the table with the next save).
    void remove();
    // cb_save: true when every change reached the database and was committed. Refused, with
    // its message, while the grid has not been read.
    bool save();

    // The layout's computed count of terminals whose foreman is "Y".
    long foreman_count() const;

private:
    Globals& g_;
    LayoutRegistry layouts_;  // d_plane: the library's own, which no installation replaces
    DataWindowControl dw_plane_;
    DataStore printers_;
    std::string read_failure_ = "未读取";  // until the first retrieve
};

}  // namespace tollmere
