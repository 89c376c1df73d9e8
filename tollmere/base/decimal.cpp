/*
 * Implements the out-of-line parts of the four-place Decimal: parsing, rounding, text, and the
 * multiply and divide that need a 128-bit intermediate. Results pass through checked(), which
 * throws past ±(2^63-1) units. div_round supplies the half-away-from-zero rounding that round, *
 * and / share.
 */
#include "tollmere/base/decimal.h"

#include "tollmere/base/failure.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tollmere {
namespace {

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};

// a / b rounded half away from zero, unnarrowed: the caller checks the range.
__int128 div_round(__int128 a, __int128 b) {
    bool negative = (a < 0) != (b < 0);
    __int128 ua = a < 0 ? -a : a;
    __int128 ub = b < 0 ? -b : b;
    // Rounds the magnitudes by adding half the divisor before the cut, then restores the sign: 7/2
    // gives 4 and -7/2 gives -4.
    __int128 q = (ua + ub / 2) / ub;
    return negative ? -q : q;
}

}  // namespace

void Decimal::out_of_range() { throw AmountOutOfRange(); }

Decimal Decimal::from_double(double d) {
    // 2^63 is the first double past the range; the comparison also refuses NaN.
    constexpr double kLimit = 9223372036854775808.0;
    const double units = std::round(d * kScale);
    if (!(units > -kLimit && units < kLimit)) out_of_range();
    return from_units(checked(static_cast<__int128>(units)));
}

std::optional<Decimal> Decimal::parse(const std::string& text) {
    const std::optional<__int128> units = parse_units(text);
    if (!units || *units > INT64_MAX || *units < -INT64_MAX) return std::nullopt;
    return from_units(std::int64_t(*units));
}

std::optional<__int128> Decimal::parse_units(const std::string& text) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    __int128 whole = 0;
    bool digits = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        whole = whole * 10 + (text[i++] - '0');
        digits = true;
        // Capping the whole part at 2^100 keeps the later whole * kScale well inside __int128.
        if (whole > (__int128(1) << 100)) return std::nullopt;
    }
    __int128 frac = 0;
    int places = 0;
    bool round_up = false;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // Only four places are kept, and the fifth alone decides rounding; later digits are
            // skipped but must still be digits. "1.23456" keeps 2345, and the 6 adds one unit,
            // giving 12346.
            if (places < 4) {
                frac = frac * 10 + (text[i] - '0');
                ++places;
            } else if (places == 4) {
                round_up = text[i] >= '5';
                ++places;
            }
            ++i;
            digits = true;
        }
    }
    while (i < n && text[i] == ' ') ++i;
    if (!digits || i != n) return std::nullopt;
    // Pads a short fraction to four places: "2.5" gives frac 5, then 5000.
    for (int p = std::min(places, 4); p < 4; ++p) frac *= 10;
    const __int128 units = whole * kScale + frac + (round_up ? 1 : 0);
    return negative ? -units : units;
}

Decimal Decimal::round(int places) const {
    if (places >= 4) return *this;
    if (places < 0) places = 0;
    std::int64_t step = kPow10[4 - places];
    // With places 2 the step is 100: 20050 units (2.005) rounds to 201 steps, or 20100 units.
    return from_units(checked(div_round(units_, step) * step));
}

std::string Decimal::fixed(int places) const {
    if (places < 0) places = 0;
    if (places > 4) places = 4;
    // Rounded on the magnitude, wider than an amount: the largest amount rounds up past the
    // range, and still has its text.
    const std::int64_t step = kPow10[4 - places];
    const unsigned __int128 magnitude = units_ < 0 ? -__int128(units_) : __int128(units_);
    const unsigned __int128 rounded = (magnitude + step / 2) / step * step;
    // A value that rounds to zero prints without a sign: -0.0004 at two places gives "0.00".
    const bool negative = units_ < 0 && rounded != 0;
    std::string s = std::to_string(std::uint64_t(rounded / kScale));
    if (places > 0) {
        // Adding kScale forces the leading zeros: 500 units becomes "10500", then "0500".
        std::string frac = std::to_string(std::uint64_t(rounded % kScale) + kScale).substr(1);  // four digits
        s += "." + frac.substr(0, places);
    }
    return (negative ? "-" : "") + s;
}

std::string Decimal::text() const {
    std::string s = fixed(4);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

Decimal operator*(Decimal a, Decimal b) {
    // The product of two unit counts carries scale 10^8, so one rounded division by kScale brings
    // it back: 15000 * 22500 = 337500000, giving 33750 (1.5 * 2.25 = 3.375).
    return Decimal::from_units(Decimal::checked(div_round(__int128(a.units_) * b.units_, Decimal::kScale)));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.units_ == 0) throw DivisionFailure();
    // The dividend is scaled up first so the quotient keeps four places: 1/3 is 100000000 / 30000,
    // which rounds to 3333.
    return Decimal::from_units(Decimal::checked(div_round(__int128(a.units_) * Decimal::kScale, b.units_)));
}

}  // namespace tollmere
