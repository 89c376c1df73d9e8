// What a step of the bill road comes to: its value, or the text to show saying why there is
// none, so a failure travels back as a value and is never inferred afterwards from what
// happened to sqlca. A caller that drops an outcome gets a warning, which fails only the build
// made with -DWERROR=ON (the one `make test` makes); reading the value of a failed outcome
// throws std::logic_error, as reading a NULL's value does.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tollmere {

// The value of a step that gives nothing but its outcome.
struct Done {};

// The text of a step that failed; an Outcome of any kind is made from it.
struct Failure {
    std::string text;
};

template <class T = Done>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(Failure failure) : failure_(std::move(failure.text)) {}

    bool ok() const { return value_.has_value(); }
    // The text to show; "" when the step went through.
    const std::string& failure() const { return failure_; }
    // The value of an outcome that is ok(); a failed one has none, and asking for it throws.
    T& operator*() { return checked(value_); }
    const T& operator*() const { return checked(value_); }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

private:
    template <class Optional>
    static auto& checked(Optional& value) {
        if (!value) throw std::logic_error("value of a failed outcome");
        return *value;
    }

    std::optional<T> value_;
    std::string failure_;
};

}  // namespace tollmere
