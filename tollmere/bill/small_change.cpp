// The small change of an amount due: wiped off or rounded, as the parameters say.
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// The remainder of a divided by a whole number, with the sign of a.
Decimal remainder(Decimal a, int whole) { return Decimal::from_units(a.units() % (Decimal::kScale * whole)); }

}  // namespace

Nullable<Decimal> f_ord_ub_blotout(Globals& g, const Nullable<Decimal>& adec_amount) {
    const Text round_kind = bill_parameter(g, "blotout_round", "2");
    if (is_exactly(round_kind, "1")) {
        const Text mode = bill_parameter(g, "blotout_mode", "2");
        const int divisor = is_exactly(mode, "2") ? 1 : is_exactly(mode, "3") ? 10 : is_exactly(mode, "4") ? 100 : 0;
        if (divisor == 0) return Decimal();
        if (adec_amount.is_null()) return {};
        return remainder(adec_amount.value(), divisor);
    }
    const Text mode = bill_parameter(g, "round_mode", "3");
    if (adec_amount.is_null()) return {};
    const Decimal a = adec_amount.value();
    Decimal rounded = a;
    if (is_exactly(mode, "2")) {
        rounded = a.round(1);
    } else if (is_exactly(mode, "3")) {
        rounded = a.round(0);
    } else if (is_exactly(mode, "4")) {
        const Decimal r = remainder(a, 10);
        rounded = r >= Decimal(5) ? a - r + Decimal(10) : a - r;
    }
    return a - rounded;
}

}  // namespace tollmere
