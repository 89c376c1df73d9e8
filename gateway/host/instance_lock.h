// Single instance: the gateway holds a flock on <linkdir>/Zentor.lock for its whole run.
#pragma once

#include <filesystem>

namespace zentor {

class InstanceLock {
public:
    explicit InstanceLock(const std::filesystem::path& link_dir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another gateway holds the lock.
    bool acquired() const { return acquired_; }

private:
    int fd_ = -1;
    bool acquired_ = false;
};

}  // namespace zentor
