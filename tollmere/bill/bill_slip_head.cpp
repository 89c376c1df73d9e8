// The head of a bill slip: the terminal's print route (chosen here, once per slip, by the top
// level), and on that route the line width on the layout, logo, title, the slip kind, the
// header cells and the column header.
#include "tollmere/bill/bill_slip_head.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/format.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/slip_layout_edit.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/settings_file.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/layouts/d_plane.h"

namespace tollmere {

const char* const kTerminalRowFailed = "修改待结状态失败!";

namespace {

constexpr const char* kDefaultColumnHeader = "品名          数量  价格   金额";
// A character of the slip's text is 6.2 pixels wide on the layout.
constexpr long kCharacterTenthsOfPixels = 62;
// The first header cell of a line is padded to this many bytes.
constexpr long kHeaderCellWidth = 20;

// Header cells, two to a line, the first of a line padded to kHeaderCellWidth; a line of its
// own for the memo and the related tables.
class HeaderLines {
public:
    void cell(const std::string& text) {
        if (count_ == 2) {
            ++current_;
            count_ = 0;
        }
        std::string& line = at(current_);
        line += text;
        if (count_ == 0 && len(line) < kHeaderCellWidth) line += blanks(kHeaderCellWidth - len(line));
        ++count_;
    }
    void own_line(const std::string& text) { at(++current_) += text; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string& at(std::size_t index) {
        if (lines_.size() <= index) lines_.resize(index + 1);
        return lines_[index];
    }
    std::vector<std::string> lines_;
    std::size_t current_ = 0;
    int count_ = 0;
};

// A cell of a label and a value that may be NULL: a NULL value leaves the cell blank.
std::string cell_text(const char* label, const Text& value) {
    return value.is_null() ? std::string() : std::string(label) + value.value();
}

}  // namespace

Outcome<SlipRoute> choose_slip_route(Globals& g, bool pre_bill, const Text& as_plane) {
    std::string method;
    Text port_name, model;
    const SqlResult read = g.sqlca.select_into(
        "Select IsNull ( vch_cdtflag , '' ) , vch_com , vch_com_print from mesk_sys_plane where plane = ?",
        {Value(as_plane)}, {method, port_name, model});
    if (!read.ok()) return Failure{kTerminalRowFailed + read.error};
    SlipRoute route;
    if (method == kPortMethod) {
        // Port names are matched trimmed: " COM1" is the printer on COM1, not "no port".
        const std::string port = trim(port_name.value_or(""));
        // A pre-bill without a printer would count as printed and leave the table waiting for
        // settlement with no slip in anyone's hand.
        if (port.empty() && pre_bill) return Failure{"点菜机[" + as_plane.value_or("") + "]没有设置结帐打印机!"};
        route = {kPortRoute, port, model.value_or("")};
    } else if (method == kDriverMethod) {
        route.flag = kDriverRoute;
    }
    return route;
}

SlipRoute route_in_effect(const n_global& gvar, const SlipRoute& chosen) {
    SlipRoute route{gvar.gs_printflag, gvar.gs_printer, gvar.gs_printertype};
    if (chosen.flag.empty()) return route;
    route.flag = chosen.flag;
    if (chosen.flag == kPortRoute) {
        route.printer = chosen.printer;
        route.printer_type = chosen.printer_type;
    }
    return route;
}

void fit_slip_to_line(SlipRows& rows, long width) {
    const std::string across = std::to_string(pixels_to_units(width * kCharacterTenthsOfPixels / 10));
    edit_slip_layout(rows.slip, "memo.width = " + across);
    edit_slip_layout(rows.slip, "l_1.x2 = " + across);
    edit_slip_layout(rows.slip, "l_2.x2 = " + across);
}

void place_logo(BillReads& reads, SlipRows& rows, const SlipRoute& route) {
    if (!switched_on(reads.parameter("print_logo", "0")) || route.flag == kPortRoute) return;
    const Text logo = reads.parameter("logoimage", "");
    if (!logo.is_null()) edit_slip_layout(rows.slip, "p_1.Filename='" + logo.value() + "'");
    edit_slip_layout(rows.slip, "datawindow.header.height = " + std::to_string(kLogoHeaderHeight));
}

void add_title(BillReads& reads, SlipRows& rows, const SlipRoute& route, long width) {
    // The slip's title comes from the database here, so it reaches the header's byte stream
    // without control bytes like every other text of the slip.
    rows.title = printable(reads.parameter("bp_title", "").value_or(""));
    const std::string title = trim(rows.title);
    if (title.empty() || route.flag == kPortRoute) return;
    const long margin = (width * 5 - len(title) * 10) / 10;  // whole part of width x 0.5 - length
    rows.add(Text(margin < 1 ? title : blanks(margin / 2) + title), {}, kTitleFontSize);
}

void add_kind(BillReads& reads, SlipRows& rows, int ai_type, const Text& as_billno, const Text& as_tableno,
              long width) {
    if (is_exactly(reads.parameter("bp_identifier", "1"), "0")) return;
    std::string kind;
    if (ai_type == kSettlementSlip) {
        kind = "结  账  单";
    } else if (is_pre_bill(ai_type)) {
        Nullable<std::int64_t> count;
        // No row, or a failed read (which ends the head), leaves the count unknown.
        if (!rows.count_later &&
            !reads.select_into("Select int_print from mesk_u_table where ch_billno = ? and ch_tableno = ?",
                               {Value(as_billno), Value(as_tableno)}, {count})
                 .ok())
            count = {};
        kind = pre_bill_kind(long(count.value_or(0)));
    } else if (ai_type == kReprintedSettlementSlip) {
        kind = "补打结账单";
    }
    rows.add(Text(kind_line(width, kind)));
    if (is_pre_bill(ai_type)) rows.count_row = rows.last_row;
}

void add_header_cells(BillReads& reads, SlipRows& rows, int ai_type, const st_ord_ub_printbill& ast_print,
                      const Text& as_payno, const Text& as_billno, const Text& as_tableno) {
    HeaderLines head;
    if (switched_on(reads.parameter("bp_payno", "1")))
        head.cell(cell_text("单号:", is_pre_bill(ai_type) ? as_billno : as_payno));
    if (rows.settings.table(reads)) head.cell(cell_text("餐桌:", ast_print.table));
    if (switched_on(reads.parameter("bp_operid", "1"))) head.cell(cell_text("工号:", ast_print.operid));

    std::string waiter, memo;
    std::int64_t persons = 1;
    Nullable<std::int64_t> minutes;
    const SqlResult found = reads.select_into(
        "Select IsNull ( vch_waiter , '' ) , IsNull ( int_person , 1 ) , datediff ( mi , dt_operdate , ? ) , "
        "IsNull ( vch_memo , '' ) from mesk_u_table where ch_billno = ? and ch_tableno = ?",
        {Value(ast_print.adt_datetime), Value(as_billno), Value(as_tableno)}, {waiter, persons, minutes, memo});
    const bool table_found = found.ok();
    rows.persons = table_found ? long(persons) : 0;
    if (table_found) {
        if (switched_on(reads.parameter("bp_waiter", "1")) && !waiter.empty()) head.cell("服务员:" + waiter);
        if (switched_on(reads.parameter("bp_person", "0"))) head.cell("人数:" + number_text(persons));
        if (switched_on(reads.parameter("bp_times", "0")))
            head.cell(minutes.is_null() ? std::string() : "时长:" + number_text(static_cast<long long>(*minutes)));
    }
    if (switched_on(reads.parameter("bp_time", "1")))
        head.cell(ast_print.adt_datetime.is_null() ? std::string()
                                                   : "时间:" + format_datetime(*ast_print.adt_datetime, "mm-dd hh:mm"));
    if (switched_on(reads.parameter("bp_class", "0"))) {
        std::string class_name;
        if (reads
                .select_into("Select IsNull ( vch_classname , '' ) from mesk_bt_class where ch_classno = ?",
                             {Value(ast_print.classno)}, {class_name})
                .ok() &&
            !class_name.empty())
            head.cell("班次:" + class_name);
    }
    if (switched_on(reads.parameter("bp_billno", "1")) && !is_pre_bill(ai_type))
        head.cell(cell_text("账号:", as_billno));
    if (switched_on(reads.parameter("bp_memo", "1")) && table_found && !memo.empty()) head.own_line("备注:" + memo);
    if (rows.settings.table(reads) && !ast_print.tables.is_null() && !ast_print.tables.value().empty())
        head.own_line("相关餐桌:" + ast_print.tables.value());
    for (const std::string& line : head.lines())
        if (!line.empty()) rows.add(Text(line));
}

void add_column_header(BillReads& reads, SlipRows& rows, const std::string& initfile) {
    add_column_header(reads, rows, native_path(initfile));
}

void add_column_header(BillReads& reads, SlipRows& rows, const std::filesystem::path& settings_file) {
    if (rows.settings.series_only(reads)) return;
    const std::string columns = load_ini_file(settings_file).read_text("pos", "bp_coltext", kDefaultColumnHeader);
    if (trim(columns).empty())
        rows.add(Text(), kRuleAbove);
    else
        rows.add(Text(columns), kRuleAboveAndBelow);
}

Outcome<> compose_head(Globals& g, SlipRows& rows, const SlipRoute& route, int ai_type,
                       const st_ord_ub_printbill& ast_print, const Text& as_payno, const Text& as_billno,
                       const Text& as_tableno) {
    const n_global& gvar = g.var();
    BillReads reads(g);
    const long width = gvar.gi_prt_len;
    fit_slip_to_line(rows, width);
    place_logo(reads, rows, route);
    add_title(reads, rows, route, width);
    add_kind(reads, rows, ai_type, as_billno, as_tableno, width);
    add_header_cells(reads, rows, ai_type, ast_print, as_payno, as_billno, as_tableno);
    add_column_header(reads, rows, settings_file(gvar));
    return reads.outcome("读取账单抬头失败!");
}

}  // namespace tollmere
