#include "tollmere/bill/terminal_printer_editor.h"

#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_plane.h"

namespace tollmere {

namespace {

constexpr const char* kOwnLibrary = "tollmere";
const std::string kUnreadNotSaved = "点菜机设置未能读取，不能保存!";
const std::string kRereadFailed = "重新读取失败!";

}  // namespace

TerminalPrinterEditor::TerminalPrinterEditor(Globals& globals)
    : g_(globals), dw_plane_(layouts_, globals.message), printers_(printer_dropdown_layout()) {
    layouts_.add(kOwnLibrary, plane_layout());
    dw_plane_.width = kPlaneGridWidth;
    dw_plane_.height = kPlaneGridHeight;
    dw_plane_.live_scroll = true;
    dw_plane_.set_dataobject(Text(std::string(kPlaneLayout)));
    dw_plane_.set_column("group_no");
}

long TerminalPrinterEditor::retrieve() {
    DataStore& rows = dw_plane_.rows();
    rows.set_transaction(g_.sqlca);
    const long retrieved = rows.retrieve();
    read_failure_ = retrieved < 0 ? rows.database_error() : std::string();
    // The restaurant's server holds no lock for a read; here an open read would hold the
    // database until the save, so it ends now. Nothing else is pending in this window, so a
    // COMMIT that fails (and so rolls back) loses nothing.
    (void)g_.sqlca.commit();
    dw_plane_.set_scroll_position(0);
    dw_plane_.scroll_to_row(1);
    return retrieved;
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
    dw_plane_.scroll_to_row(row);
    dw_plane_.set_column(column);
}

int TerminalPrinterEditor::set_item(long row, const std::string& column, const Value& value) {
    return dw_plane_.rows().set_item(row, column, value);
}

void TerminalPrinterEditor::add() {
    long row = dw_plane_.insert_row(0);
    if (row > 0) dw_plane_.scroll_to_row(row);
}

// The row below moves up into the place; past the end, the last row is current.
void TerminalPrinterEditor::remove() {
    const long row = dw_plane_.get_row();
    if (row <= 0) return;
    dw_plane_.rows().delete_row(row);
    if (dw_plane_.get_row() > 0) dw_plane_.scroll_to_row(dw_plane_.get_row());
}

bool TerminalPrinterEditor::save() {
    DataStore& rows = dw_plane_.rows();
    long blank = rows.find("isnull(plane) or trim(plane)=''", 1, rows.row_count());
    if (blank > 0) {
        dw_plane_.scroll_to_row(blank);
        dw_plane_.set_column("plane");
        g_.runtime().message_box(g_.var().appname, "点菜机信息必须输入！", Icon::Exclamation);
        return false;
    }
    // Rows that are not the table's would overwrite it with whatever the user typed.
    if (!read_failure_.empty()) {
        g_.runtime().message_box("警告", kUnreadNotSaved + read_failure_);
        return false;
    }
    // The rows keep their changes until the COMMIT has succeeded: a failed COMMIT loses the
    // update, and the next save must write it all again.
    // Begun as a writer, so a save that meets another front desk's waits its turn.
    Transaction& sqlca = g_.sqlca;
    std::string reason;
    if (const SqlResult begun = sqlca.begin_write(); !begun.ok()) {
        reason = begun.error;
    } else if (rows.update(false) != 1) {
        reason = rows.database_error();
    } else if (const SqlResult committed = sqlca.commit(); !committed.ok()) {
        reason = committed.error;
    } else {
        rows.reset_update();
        return true;
    }
    // What failed is said below; a rollback that fails too leaves nothing more to undo here.
    (void)sqlca.rollback();
    // Rows another desk changed since they were read are read again (the others keep their
    // edits), so the user sees what the database holds and the next save can succeed.
    if (reason == DataStore::kChangedUnderneath) {
        if (rows.reread_conflicts() < 0) reason += "\n" + kRereadFailed + rows.database_error();
        (void)sqlca.commit();  // ends the re-read, which wrote nothing
    }
    g_.runtime().message_box("警告", "数据出现异常，保存失败!" + reason);
    return false;
}

long TerminalPrinterEditor::foreman_count() const {
    const LayoutObject* count = dw_plane_.layout().find_object(kForemanCountObject);
    return count ? to_long(dw_plane_.shown_text(*count, 0)) : 0;
}

}  // namespace tollmere
