/*
 * Reserves the receipt port for one receipt call. The constructor asks the platform's PortTurn to
 * begin a call and marks the call refused when the port stays busy. The destructor ends a held
 * call, either giving the port up or keeping it for the receipt's next part. Driver-model and
 * non-port printers take no turn at all.
 */
#include "tollmere/receipt/receipt_turn.h"

#include <cstdio>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/port/port_cycle.h"
#include "tollmere/receipt/printer_models.h"
#include "tollmere/system/platform.h"

namespace tollmere {

std::string busy_port_text(const std::string& port) {
    return "端口[" + port + "]被其他前台占用" + std::to_string(PortReservation::kPortWaitMs / 1000) + "秒,未打印";
}

ReceiptTurn::ReceiptTurn(Globals& g, Part part) {
    const n_global& gvar = g.var();
    const std::string port = upper(gvar.gs_printer);
    if (!is_port_name(port) || gvar.gs_printertype == kWindowsDriverModel) return;
    Platform& platform = g.efunc().platform();
    PortTurn& turn = platform.receipt_port;
    bool kept_before = false;
    const PortReservation::Outcome outcome = turn.begin_call(platform.ports.devices(), port, kept_before);
    if (outcome == PortReservation::Outcome::Busy) {
        refused_ = true;
        if (part == Part::WholeSlip) return;
        std::fprintf(stderr, "tollmere: %s\n", gbk_to_utf8("打印机" + busy_port_text(port)).c_str());
        std::fflush(stderr);
        return;
    }
    // Any outcome other than Held or Busy leaves turn_ null, so the destructor ends nothing.
    if (outcome != PortReservation::Outcome::Held) return;  // the port's own open tells
    turn_ = &turn;
    // An opening call keeps the port for the footer. A continuing call gives it up only when no
    // receipt kept it before, so stray lines hold it for their own call only.
    give_up_ = part == Part::Closes || part == Part::WholeSlip || (part == Part::Continues && !kept_before);
}

ReceiptTurn::~ReceiptTurn() {
    if (turn_) turn_->end_call(give_up_);
}

}  // namespace tollmere
