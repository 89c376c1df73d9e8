// The printer's turn a cash-drawer kick on a port takes: the turn the receipt calls take on that
// port (receipt_turn.h), so a kick through a printer that another desk's receipt or slip is using
// goes out after that receipt, never inside it, within the same bound; this desk's own receipt in
// progress on that port lets it through at once. A kick refused for a busy port writes nothing.
#pragma once

#include <memory>
#include <string>

namespace tollmere {

class Globals;
class PortReservation;
class PortTurn;

class DrawerTurn {
public:
    // `port`: the drawer's upper-cased port name ("COM1").
    DrawerTurn(Globals& g, const std::string& port);
    ~DrawerTurn();
    DrawerTurn(const DrawerTurn&) = delete;
    DrawerTurn& operator=(const DrawerTurn&) = delete;

    // Another desk kept the port past the wait: the kick must write nothing.
    bool refused() const { return refused_; }

private:
    PortTurn* receipt_ = nullptr;  // set while the kick goes in this desk's receipt turn
    bool give_up_ = false;
    std::unique_ptr<PortReservation> own_;  // or the port reserved for the kick alone
    bool refused_ = false;
};

// The line a kick refused for a busy port writes (GBK).
std::string busy_drawer_text(const std::string& port);

}  // namespace tollmere
