/*
 * Saves a variable's value at construction and, in the destructor, puts it back with setenv or
 * removes it with unsetenv.
 */
#include "testing/plain/scoped_env.h"

#include <cstdlib>

namespace testing_support {

ScopedEnv::ScopedEnv(std::string name) : name_(std::move(name)) {
    // A missing variable leaves before_ empty, so the destructor unsets it.
    if (const char* value = std::getenv(name_.c_str())) before_ = value;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name)) { set(value); }

ScopedEnv::~ScopedEnv() {
    if (before_)
        set(*before_);
    else
        unset();
}

void ScopedEnv::set(const std::string& value) const { setenv(name_.c_str(), value.c_str(), 1); }

void ScopedEnv::unset() const { unsetenv(name_.c_str()); }

}  // namespace testing_support
