// What a step of the bill road comes to: its value, or the text to show saying why there is
// none. A caller that drops an outcome does not build, so a failure travels back as a value
// and is never inferred afterwards from what happened to sqlca.
#pragma once

#include <optional>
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
    // The value; only for an outcome that is ok().
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    std::string failure_;
};

}  // namespace tollmere
