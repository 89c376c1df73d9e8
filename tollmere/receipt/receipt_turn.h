// The printer turn one receipt call prints in. On a port (every model but the driver's) the
// receipt printer's port is kept from the header to the footer, so another front desk's slip
// or receipt on it waits (up to PortReservation::kPortWaitMs) and a receipt comes out whole;
// lines or a footer printed with no receipt open keep it for their own call only. A port still
// held by another desk at the end of the wait is refused: nothing is written, and one stderr
// line says so (a slip's own text says it for a slip).
#pragma once

#include <string>

namespace tollmere {

class Globals;
class PortTurn;

class ReceiptTurn {
public:
    // A slip is a whole receipt in one call whose refusal its own text tells, so it writes no
    // stderr line of its own.
    enum class Part { Opens, Continues, Closes, WholeSlip };

    ReceiptTurn(Globals& g, Part part);
    ~ReceiptTurn();
    ReceiptTurn(const ReceiptTurn&) = delete;
    ReceiptTurn& operator=(const ReceiptTurn&) = delete;

    // Another desk kept the printer past the wait: the call must write nothing.
    bool refused() const { return refused_; }

private:
    PortTurn* turn_ = nullptr;  // set while this call holds a turn
    bool give_up_ = false;
    bool refused_ = false;
};

// The text a receipt call refused for a busy port carries (GBK).
std::string busy_port_text(const std::string& port);

}  // namespace tollmere
