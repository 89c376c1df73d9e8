// One value of any runtime type: what a host variable binds, what a database column returns
// and what a DataStore cell holds. Conversions between kinds follow the runtime (a text that
// is not a number converts to 0); NULL converts to NULL of every kind.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "tollmere/base/datetime.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

class Value {
public:
    enum class Kind { Null, Long, Decimal, Text, DateTime };

    Value() = default;  // NULL
    Value(std::nullopt_t) {}
    Value(int v) : v_(std::int64_t(v)) {}
    Value(long v) : v_(std::int64_t(v)) {}
    Value(long long v) : v_(std::int64_t(v)) {}
    Value(unsigned v) : v_(std::int64_t(v)) {}
    Value(std::int16_t v) : v_(std::int64_t(v)) {}
    Value(Decimal v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(DateTime v) : v_(v) {}
    template <class T>
    Value(const Nullable<T>& v) {
        if (!v.is_null()) *this = Value(v.value());
    }
    static Value boolean(bool b) { return Value(b ? 1 : 0); }

    Kind kind() const { return Kind(v_.index()); }
    bool is_null() const { return kind() == Kind::Null; }

    // Text of any kind: numbers as number_text, dates as "yyyy-mm-dd hh:mm:ss".
    Text as_text() const;
    // Whole number: a decimal is cut toward zero; a text that is not a number is 0.
    Nullable<long long> as_long() const;
    Nullable<Decimal> as_decimal() const;
    // A text that is not a date gives NULL.
    Nullable<DateTime> as_datetime() const;

    // Order for sorting and comparing: NULL first; numbers by value; texts by bytes; dates by
    // time; numbers against texts by the text's number.
    friend int compare(const Value& a, const Value& b);
    // Identity (kind and value), for tests; the 4GL "=" is compare() with both not NULL.
    friend bool operator==(const Value& a, const Value& b) = default;

private:
    std::variant<std::monostate, std::int64_t, Decimal, std::string, DateTime> v_;

public:
    const std::int64_t* if_long() const { return std::get_if<std::int64_t>(&v_); }
    const Decimal* if_decimal() const { return std::get_if<Decimal>(&v_); }
    const std::string* if_text() const { return std::get_if<std::string>(&v_); }
    const DateTime* if_datetime() const { return std::get_if<DateTime>(&v_); }
};

// Whether a value read from a database may stand for a number: NULL, a number (a date too, which
// converts to 0), or a text that holds one (is_number). A text that holds none is refused where
// it enters, as the server refuses it, instead of counting as 0.
bool holds_number(const Value& v);
// The one text that refuses it: "转换失败:'<text>'不是数字" (GBK).
std::string not_a_number(const std::string& text);

}  // namespace tollmere
