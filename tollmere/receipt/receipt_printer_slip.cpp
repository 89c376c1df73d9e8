// The receipt printer's header and footer: the model's command bytes around the slip, built
// whole and handed to the line output in one call each.
#include "tollmere/receipt/receipt_printer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/settings_file.h"
#include "tollmere/port/port_cycle.h"
#include "tollmere/receipt/printer_models.h"
#include "tollmere/receipt/receipt_footer.h"
#include "tollmere/receipt/receipt_header.h"
#include "tollmere/receipt/receipt_turn.h"

namespace tollmere {

bool ReceiptPrinter::of_print_header() {
    const n_global& gvar = g_.var();
    g_.func();  // the line output's pauses: without them the receipt does not begin
    // The port is kept from here to the footer, so no other desk's slip or receipt comes between.
    const ReceiptTurn turn(g_, ReceiptTurn::Part::Opens);
    if (turn.refused()) return false;
    // A model the table does not know prints, but without its own commands: said once a receipt.
    if (is_port_name(upper(gvar.gs_printer))) {
        const std::string unknown = unknown_printer_model_text(gvar.gs_printertype);
        if (!unknown.empty()) {
            std::fprintf(stderr, "tollmere: %s\n", gbk_to_utf8(unknown).c_str());
            std::fflush(stderr);
        }
    }
    HeaderSettings settings;
    settings.model = gvar.gs_printertype;
    settings.title = gvar.gs_title;
    settings.header_large = gvar.gs_header_large;
    settings.detail_large = gvar.gs_detail_large;
    settings.line_width = gvar.gi_prt_len;
    return of_print(Text(build_receipt_header(settings)));
}

void ReceiptPrinter::of_print_header(const Text&, const Text&, const Nullable<DateTime>&, const Text&) {}

bool ReceiptPrinter::of_print_footer(const Nullable<bool>& footer_flag) {
    const PrintOutcome footer = print_footer(footer_flag);
    n_global& gvar = g_.var();
    if (gvar.gs_printertype == kWindowsDriverModel) {
        // The footer sent the receipt's job; of_print_win answers for it as well.
        gvar.gs_printfile_failure = footer.printed ? Text() : Text(footer.why);
        gvar.gb_printfile_may_print = !footer.printed && footer.may_still_print;
        if (!footer.printed) tell_receipt_not_printed(footer);
    }
    return footer.printed;
}

PrintOutcome ReceiptPrinter::print_footer(const Nullable<bool>& footer_flag) {
    const n_global& gvar = g_.var();
    g_.func();
    // The footer ends the receipt: the port is given up to the other desks after it.
    const ReceiptTurn turn(g_, ReceiptTurn::Part::Closes);
    if (turn.refused()) return PrintOutcome::failed(busy_port_text(upper(gvar.gs_printer)));
    FooterSettings settings;
    // The footer reads the key itself, with a default of its own (the settings load's copy
    // in gi_emptyline has another default and is not used here).
    settings.feed_lines = to_integer(read_settings_file(gvar).read_text("pos", "emptyline", "5"));
    settings.print_footer = footer_flag;
    settings.footer = gvar.gs_footer;
    settings.footinfo = gvar.gs_footinfo;
    settings.line_width = gvar.gi_prt_len;
    settings.model = gvar.gs_printertype;
    settings.cut = gvar.gs_cut;
    const PrintOutcome footer = print(std::vector<Text>{Text(build_receipt_footer(settings))});
    if (gvar.gs_printertype != kWindowsDriverModel) return footer;
    // The buffered receipt goes out as one job whatever became of the footer's own row.
    PrintOutcome job = send_line_buffer();
    if (!footer.printed && job.printed) return PrintOutcome::failed(footer.why, true);
    return job;
}

}  // namespace tollmere
