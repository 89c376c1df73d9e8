// Money: a fixed-point decimal with exactly four places, held as a scaled 64-bit integer so
// sums of amounts never drift. Results of * and / are rounded half away from zero to 4 places.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

class Decimal {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Decimal() = default;
    constexpr Decimal(int whole) : units_(std::int64_t(whole) * kScale) {}
    // A whole number beyond what four places leave room for (about 9.2e14) is held at the
    // nearest end of the range rather than wrapping.
    constexpr Decimal(long whole) : units_(scaled(whole)) {}
    constexpr Decimal(long long whole) : units_(scaled(whole)) {}
    // From a double, rounded to 4 places (for values read from a database or a dBase file).
    static Decimal from_double(double d);
    static constexpr Decimal from_units(std::int64_t units) {
        Decimal d;
        d.units_ = units;
        return d;
    }
    // Strict parse: optional blanks, sign, digits, optional "." and digits, optional blanks.
    // Digits past the fourth place are rounded. Anything else gives nothing.
    static std::optional<Decimal> parse(const std::string& text);

    constexpr std::int64_t units() const { return units_; }
    double to_double() const { return double(units_) / kScale; }
    // The whole part, cut toward zero (the runtime's conversion of a decimal to a whole number).
    std::int64_t truncated() const { return units_ / kScale; }

    // Rounded half away from zero to `places` (0..4) places.
    Decimal round(int places) const;
    // Cut toward zero to `places` (0..4) places.
    Decimal truncate(int places) const;

    // Shortest text: no trailing zeros, no trailing ".": "12.5", "-0.25", "3".
    std::string text() const;
    // Exactly `places` (0..4) decimals, rounded half away from zero: fixed(2) of 2.005 is "2.01".
    std::string fixed(int places) const;

    Decimal operator-() const { return from_units(-units_); }
    // Sums past the range are held at its end, like the whole-number constructors.
    Decimal& operator+=(Decimal o) {
        if (__builtin_add_overflow(units_, o.units_, &units_)) units_ = o.units_ > 0 ? INT64_MAX : -INT64_MAX;
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        if (__builtin_sub_overflow(units_, o.units_, &units_)) units_ = o.units_ < 0 ? INT64_MAX : -INT64_MAX;
        return *this;
    }
    friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    friend Decimal operator*(Decimal a, Decimal b);
    // Division by zero throws DivisionFailure: the runtime fails the routine there too, up to
    // the entry point.
    friend Decimal operator/(Decimal a, Decimal b);

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr auto operator<=>(Decimal a, Decimal b) = default;

private:
    static constexpr std::int64_t scaled(long long whole) {
        constexpr long long kLargest = INT64_MAX / kScale;
        return whole > kLargest ? INT64_MAX : whole < -kLargest ? -INT64_MAX : std::int64_t(whole) * kScale;
    }

    std::int64_t units_ = 0;
};

}  // namespace tollmere
