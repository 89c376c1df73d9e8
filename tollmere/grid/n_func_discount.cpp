// n_func's discount columns. The library holds one output rate, 1.00, and nothing that yields
// another, so a call reads the row count, settles the rate and returns: the layout is neither
// queried nor changed and redraw is never switched. A source of other rates is not built.
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/runtime/data_window_control.h"
#include "tollmere/runtime/decimal.h"
#include "tollmere/runtime/failure.h"
#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

// Both forms take the same steps on the data window they are given.
void output_discount(Globals& g, DataWindow* adw) {
    if (!adw) throw NullObjectFailure("adw");
    if (adw->row_count() == 0) return;
    Nullable<Decimal> ld_outputrate = to_decimal("1.00");
    if (g.sqlca.SQLNRows == 0) ld_outputrate = to_decimal("1.00");
    const std::string ls_discount = ld_outputrate.is_null() ? std::string() : number_text(ld_outputrate.value());
    (void)ls_discount;  // the text a computed twin would multiply by
    if (ld_outputrate.is_null() || ld_outputrate.value() == Decimal() || ld_outputrate.value() == to_decimal("1"))
        return;
}

}  // namespace

void n_func::of_output_discount(DataWindowControl* adw) { output_discount(globals(), adw); }

void n_func::of_output_discount(DataWindowChild* adw) { output_discount(globals(), adw); }

}  // namespace tollmere
