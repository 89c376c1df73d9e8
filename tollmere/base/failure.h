// How a routine fails the way the 4GL runtime fails it: a null-object reference, or an outside
// entry that cannot be bound, ends the running routine and every routine above it up to the
// entry point, which catches RoutineFailure. Everything on the way closes what it opened (RAII).
#pragma once

#include <stdexcept>
#include <string>

namespace tollmere {

class RoutineFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown where the original would have hit a null object reference.
class NullObjectFailure : public RoutineFailure {
public:
    explicit NullObjectFailure(const std::string& what) : RoutineFailure("引用了空对象:" + what) {}
};

// Thrown where the runtime meets a division by zero in an expression or amount.
class DivisionFailure : public RoutineFailure {
public:
    DivisionFailure() : RoutineFailure("除数为零") {}
};

// Thrown where an amount would leave the range money is held in (about ±9.2e14 with four
// places): a figure past it would wrap into a wrong one, so the routine fails instead.
class AmountOutOfRange : public RoutineFailure {
public:
    AmountOutOfRange();
};

// Thrown where an outside library or one of its entries cannot be bound.
class BindFailure : public RoutineFailure {
public:
    BindFailure(const std::string& library, const std::string& entry)
        : RoutineFailure("无法在" + library + "中找到" + entry) {}
};

}  // namespace tollmere
