// An environment variable a test sets or removes for as long as one object lives: the value it
// had before, or its absence, is put back when the object goes, on every way out of the test.
// The environment is the process's: one test at a time changes a variable.
#pragma once

#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
public:
    // Remembers the variable as it is and leaves it so.
    explicit ScopedEnv(std::string name);
    // Remembers the variable as it is and sets it to `value`.
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) const;
    void unset() const;

private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace testing_support
