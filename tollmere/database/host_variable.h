// An output host variable of embedded SQL: where a fetched column lands. A Nullable target
// receives NULL as NULL; a plain target receives NULL as its empty value ("" or 0). Numbers,
// texts and dates convert as Value converts them, except that a numeric variable does not take
// a text that holds no number (accepts() is false): the fetch fails instead of reading 0.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "tollmere/base/value.h"

namespace tollmere {

class Into {
public:
    template <class T>
    Into(Nullable<T>& target)
        : assign_([&target](const Value& v) { target = convert<T>(v); }), numeric_(is_numeric<T>()) {}
    Into(Value& target) : assign_([&target](const Value& v) { target = v; }) {}
    template <class T>
        requires(std::same_as<T, std::string> || std::same_as<T, Decimal> || std::same_as<T, DateTime> ||
                 (std::is_integral_v<T> && !std::same_as<T, bool>))
    Into(T& target)
        : assign_([&target](const Value& v) { target = convert<T>(v).value_or(T{}); }), numeric_(is_numeric<T>()) {}

    bool accepts(const Value& v) const { return !numeric_ || holds_number(v); }
    void assign(const Value& v) const { assign_(v); }

    template <class T>
    static Nullable<T> convert(const Value& v) {
        if (v.is_null()) return Nullable<T>();
        if constexpr (std::same_as<T, std::string>) {
            return v.as_text();
        } else if constexpr (std::same_as<T, Decimal>) {
            return v.as_decimal();
        } else if constexpr (std::same_as<T, DateTime>) {
            return v.as_datetime();
        } else if constexpr (std::same_as<T, bool>) {
            return Nullable<bool>(v.as_long().value_or(0) != 0);
        } else {
            static_assert(std::is_integral_v<T>, "no conversion to this host variable type");
            return Nullable<T>(static_cast<T>(v.as_long().value_or(0)));  // a date as a number is 0
        }
    }

private:
    template <class T>
    static constexpr bool is_numeric() {
        return std::same_as<T, Decimal> || std::is_integral_v<T>;
    }
    std::function<void(const Value&)> assign_;
    bool numeric_ = false;
};

// Assigns a fetched row to its host variables, all or none: "" when done, else the text that
// refuses the first value its variable does not accept.
inline std::string assign_row(std::initializer_list<Into> into, const std::vector<Value>& row) {
    std::size_t i = 0;
    for (const Into& target : into) {
        if (i < row.size() && !target.accepts(row[i])) return not_a_number(row[i].as_text().value_or(""));
        ++i;
    }
    i = 0;
    for (const Into& target : into) target.assign(row[i++]);
    return {};
}

}  // namespace tollmere
