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
    constexpr Decimal(long whole) : units_(std::int64_t(whole) * kScale) {}
    constexpr Decimal(long long whole) : units_(std::int64_t(whole) * kScale) {}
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
    Decimal& operator+=(Decimal o) { units_ += o.units_; return *this; }
    Decimal& operator-=(Decimal o) { units_ -= o.units_; return *this; }
    friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    friend Decimal operator*(Decimal a, Decimal b);
    // Division by zero throws DivisionFailure: the runtime fails the routine there too, up to
    // the entry point.
    friend Decimal operator/(Decimal a, Decimal b);

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr auto operator<=>(Decimal a, Decimal b) = default;

private:
    std::int64_t units_ = 0;
};

}  // namespace tollmere
