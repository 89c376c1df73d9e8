/*
 * Checks that ScopedEnv puts an environment variable back when its scope ends, starting from each
 * of three states.
 */
#include "testing/plain/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kName = "TESTING_SCOPED_ENV";

std::optional<std::string> current() {
    const char* value = std::getenv(kName);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Whatever a test does to the variable, the value before it (or its absence) comes back.
TEST(ScopedEnv, PutsBackWhatWasThereOrItsAbsence) {
    // Unset, set, and set to empty are distinct states; the empty case checks that an empty value
    // is restored rather than removed.
    const std::optional<std::string> befores[] = {std::nullopt, std::string("before"), std::string()};
    for (const auto& before : befores) {
        SCOPED_TRACE(before.value_or("(unset)"));
        if (before)
            setenv(kName, before->c_str(), 1);
        else
            unsetenv(kName);
        {
            testing_support::ScopedEnv env(kName, "first");
            EXPECT_EQ(current(), "first");
            env.set("second");
            EXPECT_EQ(current(), "second");
        }
        EXPECT_EQ(current(), before);
        {
            // Built without a value, the guard leaves the variable as it was until unset() is
            // called.
            testing_support::ScopedEnv env(kName);
            EXPECT_EQ(current(), before);
            env.unset();
            EXPECT_EQ(current(), std::nullopt);
        }
        EXPECT_EQ(current(), before);
    }
    // Leaves the variable unset so later tests in the process see it absent.
    unsetenv(kName);
}

}  // namespace
