#include "tollmere/bill/slip_dispatch.h"

#include <cstdint>

#include "tollmere/base/ini_file.h"
#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/slip_layout_edit.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/database/reads_for_host.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/settings_file.h"
#include "tollmere/frame/setting_limits.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/printing/print_job.h"
#include "tollmere/receipt/printer_models.h"
#include "tollmere/receipt/receipt_printer.h"
#include "tollmere/receipt/receipt_turn.h"

namespace tollmere {
namespace {

constexpr const char* kSendFailed = "向指定打印机发送打印任务失败!";

SlipSent port_route(Globals& g, const DataStore& ads) {
    n_global& gvar = g.var();
    n_func& gfunc = g.func();
    std::vector<Text> lines;
    for (const std::string& line : slip_lines(ads, gvar.gi_prt_len)) lines.emplace_back(line);

    const std::int32_t pause = line_pause_setting(gvar);

    // A slip or receipt of another front desk on the same printer is waited for, and this
    // slip's header, lines and footer go out as one.
    const ReceiptTurn turn(g, ReceiptTurn::Part::WholeSlip);
    if (turn.refused()) return {kSendFailed};

    ReceiptPrinter printer(g);
    bool delivered = true;
    if (lines.size() > 1) delivered = printer.of_print_header() && delivered;
    const PrintOutcome body = printer.print(lines);
    gfunc.of_delay(pause);
    const PrintOutcome footer = printer.print_footer(true);
    if (delivered && body.printed && footer.printed) return {};
    // Once a byte of the lines reached the port the slip may be on paper, whole or in part; with
    // the driver's model the lines only print with the footer's job. A header alone is no slip.
    const PrintOutcome& lines_out = gvar.gs_printertype == kWindowsDriverModel ? footer : body;
    return {kSendFailed, lines_out.printed || lines_out.may_still_print};
}

SlipSent driver_route(Globals& g, DataStore& ads, const Text& as_plane) {
    n_global& gvar = g.var();
    Transaction& sqlca = g.sqlca;
    Printing& printing = g.runtime().printing();
    const std::string installed = printing.printers();

    std::string printer;
    if (const SqlResult read = sqlca.select_into("Select IsNull ( vch_print , '' ) from mesk_sys_plane where plane = ?",
                                                 {Value(as_plane)}, {printer});
        !read.ok())
        return {kTerminalRowFailed + sqlca.rollback_after(read)};  // only the read was open
    if (printer.empty()) printer = read_settings_file(gvar).read_text("pos", "driver_printer", "");
    if (printer.empty()) return {"请使用前台营业在Vesmar服务端设置有效的结帐打印机!"};

    int selected = 0;
    if (installed.find(printer) != std::string::npos) {
        selected = printing.set_printer(printer);
        const std::string paper = read_settings_file(gvar).read_text("pos", "driver_paper", "");
        if (!paper.empty()) {
            const auto blank = paper.find(' ');
            edit_slip_layout(ads, "datawindow.print.paper.size = " +
                                      (blank == std::string::npos ? "0" : paper.substr(0, blank)));
        }
        const std::string zoom = read_settings_file(gvar).read_text("pos", "driver_printer_zoom", "100");
        if (zoom != "100" && zoom != "0") edit_slip_layout(ads, "DataWindow.Zoom = " + zoom);
    }
    if (selected != 1) return {"指定结帐打印机[" + printer + "]失败,请核实该打印机是否正常!"};

    // Drawn through the layout, where the font sizes, rules and logo take effect.
    const PrintOutcome job = print_datastore(ads, printing.printer(), "打印", page_settings_of(ads.layout()));
    if (job.printed) return {};
    return {kSendFailed, job.may_still_print};
}

}  // namespace

std::vector<std::string> slip_lines(const DataStore& ads, long width) {
    std::vector<std::string> lines;
    const std::string rule = fill('-', width);
    for (long row = 1; row <= ads.row_count(); ++row) {
        // Every text of a slip (dish names, memos, the waiter, the operator) enters the byte
        // stream here, on both routes.
        const std::string text = printable(ads.get_item_text(row, "memo").value_or(""));
        const long flag = ads.get_item(row, "flag").as_long().value_or(0);
        if (flag == kRuleAbove || flag == kRuleAboveAndBelow) lines.push_back(rule);
        lines.push_back(text);
        if (flag == kRuleAboveAndBelow || flag == kRuleBelow) lines.push_back(rule);
    }
    return lines;
}

SlipSent send_bill_slip(Globals& g, DataStore& ads, const Text& as_plane) {
    const std::string& route = g.var().gs_printflag;
    if (route == kPortRoute) return port_route(g, ads);
    if (route == kDriverRoute) return driver_route(g, ads, as_plane);
    return {"系统设置为不打结帐单!"};
}

std::string f_ord_ub_printbill_send(Globals& g, DataStore& ads, bool /*ab_bill*/, const Text& as_plane) {
    const ReadsForHost reads(g.sqlca);
    return send_bill_slip(g, ads, as_plane).failure;
}

}  // namespace tollmere
