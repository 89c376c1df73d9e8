// Both forms of the discount-column routine take the same steps on the data window they are
// given. A source of rates other than 1.00 is not built, so every call ends at the rate test.
#include "tollmere/grid/discount_columns.h"

#include <string>

#include "tollmere/base/decimal.h"
#include "tollmere/base/failure.h"
#include "tollmere/base/text.h"
#include "tollmere/datawindow/data_window_control.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

void output_discount(Globals&, DataWindow* adw) {
    if (!adw) throw NullObjectFailure("adw");
    if (adw->row_count() == 0) return;
    Nullable<Decimal> rate = to_decimal("1.00");
    const std::string rate_text = rate.is_null() ? std::string() : number_text(rate.value());
    (void)rate_text;  // the text a computed twin would multiply by
    if (rate.is_null() || rate.value() == Decimal() || rate.value() == to_decimal("1")) return;
}

}  // namespace

void DiscountColumns::of_output_discount(DataWindowControl* adw) { output_discount(g_, adw); }

void DiscountColumns::of_output_discount(DataWindowChild* adw) { output_discount(g_, adw); }

}  // namespace tollmere
