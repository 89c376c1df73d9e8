#include "tollmere/bill/terminal_printer_editor.h"

#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_plane.h"

namespace tollmere {

TerminalPrinterEditor::TerminalPrinterEditor(Globals& globals)
    : g_(globals), dw_plane_(plane_layout()), printers_(printer_dropdown_layout()), current_column_("group_no") {}

long TerminalPrinterEditor::retrieve() {
    dw_plane_.set_transaction(g_.sqlca);
    long rows = dw_plane_.retrieve();
    // The restaurant's server holds no lock for a read; here an open read would hold the
    // database until the save, so it ends now. Nothing else is pending in this window.
    g_.sqlca.commit();
    current_row_ = dw_plane_.row_count() > 0 ? 1 : 0;
    return rows;
}

void TerminalPrinterEditor::fill_printers(const std::vector<std::string>& names) {
    printers_.reset();
    for (const std::string& name : names) printers_.set_item(printers_.insert_row(0), "printer", name);
}

std::vector<std::string> TerminalPrinterEditor::printers() const {
    std::vector<std::string> names;
    for (long r = 1; r <= printers_.row_count(); ++r) names.push_back(printers_.get_item_text(r, "printer").value_or(""));
    return names;
}

void TerminalPrinterEditor::set_current(long row, const std::string& column) {
    if (row < 1 || row > dw_plane_.row_count() || dw_plane_.layout().column_index(column) < 0) return;
    current_row_ = row;
    current_column_ = column;
}

int TerminalPrinterEditor::set_item(long row, const std::string& column, const Value& value) {
    return dw_plane_.set_item(row, column, value);
}

void TerminalPrinterEditor::add() {
    long row = dw_plane_.insert_row(0);
    if (row > 0) current_row_ = row;
}

void TerminalPrinterEditor::remove() {
    if (current_row_ <= 0) return;
    dw_plane_.delete_row(current_row_);
    // The row below moves up into the place; past the end, the last row is current.
    if (current_row_ > dw_plane_.row_count()) current_row_ = dw_plane_.row_count();
}

bool TerminalPrinterEditor::save() {
    long blank = dw_plane_.find("isnull(plane) or trim(plane)=''", 1, dw_plane_.row_count());
    if (blank > 0) {
        current_row_ = blank;
        current_column_ = "plane";
        g_.runtime().message_box(g_.var().appname, "点菜机信息必须输入！", Icon::Exclamation);
        return false;
    }
    // The rows keep their changes until the COMMIT has succeeded: a failed COMMIT loses the
    // update, and the next save must write it all again.
    // Begun as a writer, so a save that meets another front desk's waits its turn.
    Transaction& sqlca = g_.sqlca;
    if (sqlca.begin_write() == 0 && dw_plane_.update(false) == 1 && sqlca.commit() == 0) {
        dw_plane_.reset_update();
        return true;
    }
    sqlca.rollback();
    g_.runtime().message_box("警告", "数据出现异常，保存失败!");
    return false;
}

long TerminalPrinterEditor::foreman_count() const {
    long count = 0;
    for (long r = 1; r <= dw_plane_.row_count(); ++r)
        if (dw_plane_.get_item_text(r, "foreman").value_or("") == "Y") ++count;
    return count;
}

}  // namespace tollmere
