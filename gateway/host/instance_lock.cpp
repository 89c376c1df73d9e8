/*
 * Tries the folder's lock once at construction, without waiting, and records held, taken or a GBK
 * reason; the lock lasts until the descriptor is closed in the destructor.
 */
#include "gateway/host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "gateway/files/exchange_files.h"
#include "gateway/text/gbk.h"

namespace zentor {

InstanceLock::InstanceLock(const std::filesystem::path& dir) {
    const auto path = dir / "Zentor.lock";
    const std::string name = "锁文件" + Utf8ToGbk(path.string());
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        why_ = name + "无法打开：" + FileErrorText(errno);
        return;
    }
    int result;
    // Only EINTR is retried; with LOCK_NB another holder fails at once with EWOULDBLOCK instead of
    // blocking.
    do result = flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) outcome_ = Outcome::kHeld;
    else if (errno == EWOULDBLOCK) outcome_ = Outcome::kTaken;
    else why_ = name + "无法加锁：" + FileErrorText(errno);
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace zentor
