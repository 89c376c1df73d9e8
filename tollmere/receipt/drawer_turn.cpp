/*
 * Joins this desk's receipt turn when the receipt port holds the drawer's port, and otherwise
 * takes a reservation owned by the unique_ptr; the destructor ends only a joined turn.
 */
#include "tollmere/receipt/drawer_turn.h"

#include "tollmere/frame/globals.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/system/platform.h"
#include "tollmere/system/port_reservation.h"

namespace tollmere {

// The wait is given in whole seconds, cut down from the milliseconds.
std::string busy_drawer_text(const std::string& port) {
    return "钱箱端口[" + port + "]被其他前台占用" + std::to_string(PortReservation::kPortWaitMs / 1000) +
           "秒,钱箱未打开,这次开箱仍计数";
}

DrawerTurn::DrawerTurn(Globals& g, const std::string& port) {
    Platform& platform = g.efunc().platform();
    PortTurn& receipt = platform.receipt_port;
    PortReservation::Outcome outcome = PortReservation::Outcome::NoDevice;
    if (receipt.holds(port)) {
        bool kept_before = false;
        outcome = receipt.begin_call(platform.ports.devices(), port, kept_before);
        if (outcome == PortReservation::Outcome::Held) {
            receipt_ = &receipt;
            // The turn is given up at the end only when the receipt had not kept it before this
            // kick.
            give_up_ = !kept_before;
        }
    } else {
        // Not the port this desk's receipt keeps (which stays kept): reserved for the kick alone.
        own_ = PortReservation::take(platform.ports.devices(), port, outcome);
    }
    // Only Busy refuses the kick; Held and NoDevice let it go on.
    refused_ = outcome == PortReservation::Outcome::Busy;
}

DrawerTurn::~DrawerTurn() {
    if (receipt_) receipt_->end_call(give_up_);
}

}  // namespace tollmere
