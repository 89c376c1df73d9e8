// Any text as an amount and as a date, checked against arithmetic of the harness's own on
// decimal digits and day numbers: a text the parse takes is the figure its digits say (past
// the fourth place rounded half away from zero) and a text it refuses is one those digits do
// not make or a figure past the range; every text made of an amount or a date parses back to
// it; + - * / give the exact result rounded, or fail past the range, never another figure;
// whole numbers of any size order as numbers.
// The input's first byte picks the check; the rest is its text ("a;b" for two amounts).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "tollmere/base/datetime.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/failure.h"
#include "tollmere/base/value.h"

namespace {

using tollmere::DateTime;
using tollmere::Decimal;
using tollmere::Value;

void check(bool holds) {
    if (!holds) std::abort();
}

// A figure in ten-thousandths, written as the decimal digits of its magnitude: no limit on size.
struct Figure {
    bool negative = false;
    std::string units;  // no leading zeros; "0" for zero
};

std::string without_leading_zeros(std::string digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Adds one to a string of digits.
std::string plus_one(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// Blanks, a sign, digits, a point and digits, blanks; at least one digit. Rounded at the fourth
// place on the magnitude.
std::optional<Figure> reference_parse(const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    Figure f;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) f.negative = t[i++] == '-';
    std::string whole, places;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') whole += t[i++];
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9';) places += t[i++];
    while (i < t.size() && t[i] == ' ') ++i;
    if (i != t.size() || whole.size() + places.size() == 0) return std::nullopt;
    const bool up = places.size() > 4 && places[4] >= '5';
    places.resize(4, '0');
    f.units = without_leading_zeros(whole + places);
    if (up) f.units = plus_one(f.units);
    if (f.units == "0") f.negative = false;
    return f;
}

const std::string kLargestUnits = "9223372036854775807";

bool in_range(const Figure& f) {
    return f.units.size() < kLargestUnits.size() ||
           (f.units.size() == kLargestUnits.size() && f.units <= kLargestUnits);
}

Figure figure_of(__int128 units) {
    Figure f;
    f.negative = units < 0;
    unsigned __int128 m = f.negative ? -units : units;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    f.units = digits;
    return f;
}

bool same(const Figure& a, const Figure& b) { return a.negative == b.negative && a.units == b.units; }

// `units` divided by `by`, rounded half away from zero, as a remainder compared with half the
// divisor says.
__int128 divided(__int128 units, __int128 by) {
    __int128 q = units / by, r = units % by;
    if (r < 0) r = -r;
    const __int128 half = by < 0 ? -by : by;
    if (2 * r >= half) q += ((units < 0) != (by < 0)) ? -1 : 1;
    return q;
}

// The figure rounded to `places` and written with exactly that many, as the reference writes it.
std::string reference_fixed(const Figure& f, int places) {
    std::string digits = f.units;
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    const std::size_t point = digits.size() - 4;
    std::string kept = digits.substr(0, point + std::size_t(places));
    if (places < 4 && digits[point + std::size_t(places)] >= '5') kept = plus_one(kept);
    const std::size_t whole_digits = kept.size() - std::size_t(places);
    std::string text = without_leading_zeros(kept.substr(0, whole_digits));
    if (places > 0) text += "." + kept.substr(whole_digits);
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    return (f.negative && !zero ? "-" : "") + text;
}

void check_amount(const std::string& text) {
    const std::optional<Figure> want = reference_parse(text);
    const std::optional<Decimal> got = Decimal::parse(text);
    check(got.has_value() == (want && in_range(*want)));
    if (!got) return;
    check(same(figure_of(got->units()), *want));
    for (int places = 0; places <= 4; ++places) check(got->fixed(places) == reference_fixed(*want, places));
    check(Decimal::parse(got->text()) == got);
}

std::optional<std::int64_t> whole_number(const std::string& text) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

int order(__int128 a, __int128 b) { return a < b ? -1 : a > b ? 1 : 0; }

// Two whole numbers of any size order as numbers, and so does a whole number beside an amount.
void check_order(const std::string& left, const std::string& right) {
    const std::optional<std::int64_t> a = whole_number(left), b = whole_number(right);
    if (!a) return;
    if (b) check(compare(Value(*a), Value(*b)) == order(*a, *b));
    if (const std::optional<Decimal> d = Decimal::parse(right))
        check(compare(Value(*a), Value(*d)) == order(__int128(*a) * Decimal::kScale, d->units()));
}

// Each of the four operations: the exact result rounded, or AmountOutOfRange past the range.
void check_arithmetic(const std::string& text) {
    const std::size_t cut = text.find(';');
    if (cut == std::string::npos) return;
    check_order(text.substr(0, cut), text.substr(cut + 1));
    const std::optional<Decimal> a = Decimal::parse(text.substr(0, cut)), b = Decimal::parse(text.substr(cut + 1));
    if (!a || !b) return;
    const __int128 x = a->units(), y = b->units(), scale = Decimal::kScale;
    const __int128 sum = x + y, difference = x - y, product = divided(x * y, scale);
    for (int op = 0; op < 4; ++op) {
        if (op == 3 && y == 0) continue;
        const __int128 exact = op == 0 ? sum : op == 1 ? difference : op == 2 ? product : divided(x * scale, y);
        const bool fits = exact <= INT64_MAX && exact >= -__int128(INT64_MAX);
        try {
            const Decimal r = op == 0 ? *a + *b : op == 1 ? *a - *b : op == 2 ? *a * *b : *a / *b;
            check(fits && r.units() == exact);
        } catch (const tollmere::AmountOutOfRange&) {
            check(!fits);
        }
    }
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Days from 0000-03-01 by whole years and months from March, counted the long way round: 365
// a year and the leap days before, 153 days every five months.
std::int64_t reference_day(int y, int m, int d) {
    if (m <= 2) {
        --y;
        m += 12;
    }
    const std::int64_t years = y;
    const std::int64_t leap = floor_div(years, 4) - floor_div(years, 100) + floor_div(years, 400);
    return 365 * years + leap + (153 * (m - 3) + 2) / 5 + d - 1;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// A date's text, and a date from milliseconds within the years a text of four digits holds.
void check_date(const std::string& text, std::int64_t ms) {
    if (const std::optional<DateTime> d = DateTime::parse(text)) {
        check(d->month() >= 1 && d->month() <= 12 && d->day() >= 1 && d->day() <= days_in(d->year(), d->month()));
        check(d->hour() <= 23 && d->minute() <= 59 && d->second() <= 59 && d->millisecond() <= 999);
        // The day number the text's date gives, the same both ways.
        const std::int64_t epoch_day = reference_day(1970, 1, 1);
        const std::int64_t time_of_day =
            d->hour() * 3600000LL + d->minute() * 60000LL + d->second() * 1000LL + d->millisecond();
        check(d->epoch_ms() - time_of_day == (reference_day(d->year(), d->month(), d->day()) - epoch_day) * 86400000LL);
        check(text.find(d->date_text()) != std::string::npos);
        check(DateTime::parse(d->text_millis()) == d);
    }
    const std::int64_t first = DateTime::from_parts(0, 1, 1).epoch_ms();
    const std::int64_t last = DateTime::from_parts(9999, 12, 31, 23, 59, 59, 999).epoch_ms();
    const DateTime t = DateTime::from_epoch_ms(first + ms % (last - first + 1));
    check(DateTime::parse(t.text_millis()) == t);
    check(t.plus_ms(1) > t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: check_amount(text); break;
        case 1: check_arithmetic(text); break;
        default: {
            std::uint64_t ms = 0;
            for (const char c : text) ms = ms * 131 + static_cast<unsigned char>(c);
            check_date(text, std::int64_t(ms >> 1));
        }
    }
    return 0;
}
