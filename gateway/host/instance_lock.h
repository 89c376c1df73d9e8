// One gateway per folder: a gateway holds a flock on a lock file for its whole run, one in its
// link folder (<linkdir>/Zentor.lock) and one in its exchange folder (TXT/Zentor.lock). Only
// another gateway holding the lock counts as "taken"; a lock file that cannot be made, opened
// or locked is a failure with its reason, never mistaken for another instance.
#pragma once

#include <filesystem>
#include <string>

namespace zentor {

class InstanceLock {
public:
    enum class Outcome { kHeld, kTaken, kFailed };

    // The lock of the folder `dir`, in its file Zentor.lock (made 0600 when missing).
    explicit InstanceLock(const std::filesystem::path& dir);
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
