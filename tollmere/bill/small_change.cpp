// The small change of an amount due: wiped off or rounded, as the parameters say.
#include "tollmere/bill/bill_money.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/frame/globals.h"

namespace tollmere {
namespace {

// blotout_round: kWipeOff takes the small change off by blotout_mode; anything else rounds by
// round_mode.
constexpr const char* kWipeOff = "1";
// blotout_mode: what is wiped off (any other value wipes off nothing).
constexpr const char* kWipeBelowOne = "2";
constexpr const char* kWipeBelowTen = "3";
constexpr const char* kWipeBelowHundred = "4";
// round_mode: where the amount is rounded (any other value leaves it as it is).
constexpr const char* kRoundToTenths = "2";
constexpr const char* kRoundToUnits = "3";
constexpr const char* kRoundToTens = "4";

// The remainder of a divided by a whole number, with the sign of a.
Decimal remainder(Decimal a, int whole) { return Decimal::from_units(a.units() % (Decimal::kScale * whole)); }

}  // namespace

Nullable<Decimal> f_ord_ub_blotout(Globals& g, const Nullable<Decimal>& adec_amount) {
    return for_host(g, [&](BillReads& reads) { return f_ord_ub_blotout(reads, adec_amount); });
}

Nullable<Decimal> f_ord_ub_blotout(BillReads& reads, const Nullable<Decimal>& adec_amount) {
    const Text round_kind = reads.parameter("blotout_round", "2");
    if (is_exactly(round_kind, kWipeOff)) {
        const Text mode = reads.parameter("blotout_mode", "2");
        const int divisor = is_exactly(mode, kWipeBelowOne)       ? 1
                            : is_exactly(mode, kWipeBelowTen)     ? 10
                            : is_exactly(mode, kWipeBelowHundred) ? 100
                                                                  : 0;
        if (divisor == 0) return Decimal();
        if (adec_amount.is_null()) return {};
        return remainder(adec_amount.value(), divisor);
    }
    const Text mode = reads.parameter("round_mode", "3");
    if (adec_amount.is_null()) return {};
    const Decimal a = adec_amount.value();
    Decimal rounded = a;
    if (is_exactly(mode, kRoundToTenths)) {
        rounded = a.round(1);
    } else if (is_exactly(mode, kRoundToUnits)) {
        rounded = a.round(0);
    } else if (is_exactly(mode, kRoundToTens)) {
        const Decimal r = remainder(a, 10);
        rounded = r >= Decimal(5) ? a - r + Decimal(10) : a - r;
    }
    return a - rounded;
}

}  // namespace tollmere
