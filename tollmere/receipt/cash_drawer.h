// The cash drawer of gvar.gs_drawer: the two openers read the drawer model from the settings and
// act by the model table (a motherboard drawer, a drawer program, a drawer library or the kick
// bytes on a port, which wait for the printer's turn on that port: drawer_turn.h), and every
// opening asked for is counted per cashier and day, reached or not.
// The object holds nothing but its context: the state is gvar's. Hosts open the drawer (through
// gfunc); nothing in this library does.
#pragma once

namespace tollmere {

class Globals;

class CashDrawer {
public:
    explicit CashDrawer(Globals& g) : g_(g) {}

    void of_open_drawer();
    void of_add_opendrawer_number();
    void of_open_drawer_last();

private:
    Globals& g_;
};

}  // namespace tollmere
