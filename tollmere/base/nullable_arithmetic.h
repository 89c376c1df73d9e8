// Arithmetic and comparisons of numbers that may be NULL, as the 4GL runtime does them: any
// NULL operand makes the result NULL, and a comparison with NULL is never true.
#pragma once

#include "tollmere/base/nullable.h"

namespace tollmere {

template <class T>
Nullable<T> operator+(const Nullable<T>& a, const Nullable<T>& b) {
    if (a.is_null() || b.is_null()) return {};
    return Nullable<T>(a.value() + b.value());
}
template <class T>
Nullable<T> operator-(const Nullable<T>& a, const Nullable<T>& b) {
    if (a.is_null() || b.is_null()) return {};
    return Nullable<T>(a.value() - b.value());
}
template <class T>
Nullable<T> operator*(const Nullable<T>& a, const Nullable<T>& b) {
    if (a.is_null() || b.is_null()) return {};
    return Nullable<T>(a.value() * b.value());
}

// a > b: false when either is NULL (a < b is greater(b, a)).
template <class T>
bool greater(const Nullable<T>& a, const Nullable<T>& b) {
    return !a.is_null() && !b.is_null() && b.value() < a.value();
}

}  // namespace tollmere
