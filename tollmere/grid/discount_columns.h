// The discount columns of a host's data window. The library holds one output rate, 1.00, and
// nothing that yields another, so a call reads the row count, settles the rate and returns: the
// layout is neither queried nor changed and redraw is never switched. A null data window is the
// runtime's null-object error. The object holds nothing but its context. Called by hosts
// (through gfunc); nothing in this library calls it.
#pragma once

namespace tollmere {

class Globals;
class DataWindowControl;
class DataWindowChild;

class DiscountColumns {
public:
    explicit DiscountColumns(Globals& g) : g_(g) {}

    void of_output_discount(DataWindowControl* adw);
    void of_output_discount(DataWindowChild* adw);  // a drop-down child, the same steps

private:
    Globals& g_;
};

}  // namespace tollmere
