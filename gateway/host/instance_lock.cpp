#include "gateway/host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zentor {

InstanceLock::InstanceLock(const std::filesystem::path& link_dir) {
    fd_ = open((link_dir / "Zentor.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    acquired_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace zentor
