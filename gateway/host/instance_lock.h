// Single instance: the gateway holds a flock on <linkdir>/Zentor.lock for its whole run. Only
// another gateway holding that lock counts as "taken"; a lock file that cannot be made, opened
// or locked is a failure with its reason, never mistaken for another instance.
#pragma once

#include <filesystem>
#include <string>

namespace zentor {

class InstanceLock {
public:
    enum class Outcome { kHeld, kTaken, kFailed };

    explicit InstanceLock(const std::filesystem::path& link_dir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // With kFailed: the line that says which file and why (GBK).
    const std::string& why() const { return why_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::kFailed;
    std::string why_;
};

}  // namespace zentor
