// A value of the 4GL runtime that may be NULL. NULL propagates where the runtime lets it:
// concatenation with NULL gives NULL, and a comparison with a NULL operand is never true.
// Use it where NULL changes a result; plain values stay plain elsewhere.
#pragma once

#include <concepts>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tollmere {

template <class T>
class Nullable {
public:
    Nullable() = default;  // NULL
    Nullable(const T& v) : v_(v) {}
    Nullable(T&& v) : v_(std::move(v)) {}
    Nullable(std::nullopt_t) {}
    template <class U>
        requires(std::constructible_from<T, const U&> && !std::same_as<U, T> && !std::same_as<U, Nullable<T>> &&
                 !std::same_as<U, std::nullopt_t>)
    Nullable(const U& v) : v_(T(v)) {}

    static Nullable null() { return Nullable(); }

    bool is_null() const { return !v_.has_value(); }
    explicit operator bool() const = delete;  // say is_null() or is_true(); never guess

    // The value; reading a NULL is a programming fault, not a runtime case.
    const T& value() const {
        if (!v_) throw std::logic_error("value of a NULL");
        return *v_;
    }
    T& value() {
        if (!v_) throw std::logic_error("value of a NULL");
        return *v_;
    }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    T value_or(const T& fallback) const { return v_ ? *v_ : fallback; }


    // Same value, or both NULL: the identity test of code (not the 4GL "=").
    friend bool operator==(const Nullable& a, const Nullable& b) { return a.v_ == b.v_; }

private:
    std::optional<T> v_;
};

using Text = Nullable<std::string>;

// The 4GL test: true only when both operands are not NULL and equal.
template <class T>
bool equals(const Nullable<T>& a, const Nullable<T>& b) {
    return !a.is_null() && !b.is_null() && a.value() == b.value();
}
// The 4GL "<>": true only when both operands are not NULL and differ.
template <class T>
bool differs(const Nullable<T>& a, const Nullable<T>& b) {
    return !a.is_null() && !b.is_null() && !(a.value() == b.value());
}
// A condition that may be NULL takes the else branch when NULL.
inline bool is_true(const Nullable<bool>& b) { return !b.is_null() && b.value(); }

// Concatenation: NULL with anything is NULL.
inline Text operator+(const Text& a, const Text& b) {
    if (a.is_null() || b.is_null()) return Text();
    return Text(a.value() + b.value());
}
inline Text operator+(const Text& a, const char* b) { return a + Text(std::string(b)); }
inline Text operator+(const char* a, const Text& b) { return Text(std::string(a)) + b; }
inline Text operator+(const Text& a, const std::string& b) { return a + Text(b); }
inline Text operator+(const std::string& a, const Text& b) { return Text(a) + b; }

}  // namespace tollmere
