// Money: a fixed-point decimal with exactly four places, held as a scaled 64-bit integer so
// sums of amounts never drift. Results of * and / are rounded half away from zero to 4 places.
// Nothing wraps or is held at an end: a result outside ±(2^63-1) units throws AmountOutOfRange,
// which fails the routine like a division by zero.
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
    // A whole number beyond what four places leave room for (about 9.2e14) throws.
    constexpr Decimal(long whole) : units_(scaled(whole)) {}
    constexpr Decimal(long long whole) : units_(scaled(whole)) {}
    // From a double, rounded to 4 places (for values read from a database or a dBase file);
    // infinity, NaN and values past the range throw.
    static Decimal from_double(double d);
    static constexpr Decimal from_units(std::int64_t units) {
        Decimal d;
        d.units_ = units;
        return d;
    }
    // Strict parse: optional blanks, sign, digits, optional "." and digits, optional blanks.
    // Digits past the fourth place are rounded. Anything else gives nothing.
    static std::optional<Decimal> parse(const std::string& text);
    // The same parse without the range: the text's number in units, for whole numbers and
    // amounts past what a Decimal holds (up to 2^100 whole). Nothing for a text parse refuses
    // on its form.
    static std::optional<__int128> parse_units(const std::string& text);

    constexpr std::int64_t units() const { return units_; }
    double to_double() const { return double(units_) / kScale; }
    // The whole part, cut toward zero (the runtime's conversion of a decimal to a whole number).
    std::int64_t truncated() const { return units_ / kScale; }

    // Rounded half away from zero to `places` (0..4) places.
    Decimal round(int places) const;

    // Shortest text: no trailing zeros, no trailing ".": "12.5", "-0.25", "3".
    std::string text() const;
    // Exactly `places` (0..4) decimals, rounded half away from zero: fixed(2) of 2.005 is "2.01".
    std::string fixed(int places) const;

    Decimal operator-() const { return from_units(checked(-__int128(units_))); }
    Decimal& operator+=(Decimal o) {
        units_ = checked(__int128(units_) + o.units_);
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        units_ = checked(__int128(units_) - o.units_);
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
    static constexpr std::int64_t scaled(long long whole) { return checked(__int128(whole) * kScale); }
    // The range is symmetric, so every amount can be negated.
    static constexpr std::int64_t checked(__int128 units) {
        if (units > INT64_MAX || units < -INT64_MAX) out_of_range();
        return std::int64_t(units);
    }
    [[noreturn]] static void out_of_range();

    std::int64_t units_ = 0;
};

}  // namespace tollmere
