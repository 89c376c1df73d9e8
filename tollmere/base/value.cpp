/*
 * Converts a Value to each kind and orders two Values. Every conversion switches on the kind.
 * Numbers read from text go through Decimal::parse, so a text that holds no number becomes 0,
 * while NULL stays NULL. compare works from the most specific pairing down: NULLs first, then two
 * texts by bytes, then anything involving a number by exact units, then dates, then text forms.
 */
#include "tollmere/base/value.h"

#include "tollmere/base/text.h"

namespace tollmere {

Text Value::as_text() const {
    switch (kind()) {
        case Kind::Null: return Text();
        case Kind::Long: return number_text(static_cast<long long>(*if_long()));
        case Kind::Decimal: return if_decimal()->text();
        case Kind::Text: return *if_text();
        case Kind::DateTime: return if_datetime()->text();
    }
    // Reached only if kind() falls outside the enumerated kinds.
    return Text();
}

Nullable<long long> Value::as_long() const {
    switch (kind()) {
        case Kind::Null: return Nullable<long long>();
        case Kind::Long: return static_cast<long long>(*if_long());
        // A decimal is cut toward zero.
        case Kind::Decimal: return static_cast<long long>(if_decimal()->truncated());
        case Kind::Text: {
            auto d = Decimal::parse(*if_text());
            // A text that holds no number gives 0, not NULL.
            return static_cast<long long>(d ? d->truncated() : 0);
        }
        // A date has no whole-number form here, so the result is NULL.
        case Kind::DateTime: return Nullable<long long>();
    }
    return Nullable<long long>();
}

Nullable<Decimal> Value::as_decimal() const {
    switch (kind()) {
        case Kind::Null: return Nullable<Decimal>();
        case Kind::Long: return Decimal(static_cast<long long>(*if_long()));
        case Kind::Decimal: return *if_decimal();
        case Kind::Text: return to_decimal(*if_text());
        case Kind::DateTime: return Nullable<Decimal>();
    }
    return Nullable<Decimal>();
}

Nullable<DateTime> Value::as_datetime() const {
    // A number never converts to a date.
    if (auto t = if_datetime()) return *t;
    if (auto s = if_text()) {
        if (auto d = DateTime::parse(*s)) return *d;
    }
    return Nullable<DateTime>();
}

bool holds_number(const Value& v) {
    const std::string* text = v.if_text();
    // Every value that is not a text passes, NULL and dates included.
    return !text || is_number(*text);
}

std::string not_a_number(const std::string& text) { return "转换失败:'" + text + "'不是数字"; }

namespace {

// A number's exact units, whatever its size: two whole numbers past what a Decimal holds
// (a bill id of sixteen digits) still order as numbers. A text that is no number is 0, as
// the runtime converts it; so is a date.
__int128 exact_units(const Value& v) {
    // Widening to __int128 before the multiply keeps a whole number past what a Decimal holds from
    // overflowing, so a sixteen-digit id still orders exactly.
    if (const std::int64_t* n = v.if_long()) return __int128(*n) * Decimal::kScale;
    if (const Decimal* d = v.if_decimal()) return d->units();
    if (const std::string* t = v.if_text()) return Decimal::parse_units(*t).value_or(0);
    return 0;
}

}  // namespace

int compare(const Value& a, const Value& b) {
    // NULL sorts first: with only a as NULL the result is 0 - 1 = -1, and two NULLs compare as
    // equal.
    if (a.is_null() || b.is_null()) return int(!a.is_null()) - int(!b.is_null());
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    bool a_num = a.kind() == Value::Kind::Long || a.kind() == Value::Kind::Decimal;
    bool b_num = b.kind() == Value::Kind::Long || b.kind() == Value::Kind::Decimal;
    // Two texts compare by bytes even when both hold numbers, so "10" orders before "9".
    if (a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text) return cmp(*a.if_text(), *b.if_text());
    // Once either side is a number, a text on the other side counts by its number, or 0 if it
    // holds none, and a date counts as 0.
    if (a_num || b_num) return cmp(exact_units(a), exact_units(b));
    // Only texts and dates reach this point, and a text that parses as a date compares by time.
    auto da = a.as_datetime(), db = b.as_datetime();
    if (!da.is_null() && !db.is_null()) return cmp(da.value(), db.value());
    // Otherwise both values compare by their text forms.
    return cmp(a.as_text().value_or(""), b.as_text().value_or(""));
}

}  // namespace tollmere
