#include "tollmere/receipt/count_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tollmere/base/charset.h"

namespace tollmere {
namespace {

// Readable by every account, whatever the umask of the one that made it: a lock is taken on
// a file opened for reading, and the file holds nothing.
constexpr mode_t kLockFileMode = 0644;
// How often the count file may be replaced under a count waiting for its lock before that
// count gives up: each time, another count was made.
constexpr int kMaxReplacements = 1000;

void wait_for(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

int open_lock_file(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
        if (fd >= 0)
            (void)::fchmod(fd, kLockFileMode);
        else if (errno == EEXIST)
            fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    }
    return fd;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

CountLock::CountLock(const std::filesystem::path& count_file) {
    // The lock lives on a file of its own because a count that renames its new file over the
    // old one leaves a new file at the name, on which the next count's lock would not meet it.
    const std::string lock_name = count_file.string() + ".lock";
    lock_file_ = open_lock_file(lock_name);
    if (lock_file_ >= 0)
        wait_for(lock_file_);
    else
        why_ = "无法打开" + utf8_to_gbk(lock_name) + ":" + std::strerror(errno);

    for (int tries = 0; tries < kMaxReplacements; ++tries) {
        // Without blocking on open: a file that became a FIFO meanwhile is refused by the read.
        const int fd = ::open(count_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (lock_file_ < 0)
                why_ += errno == ENOENT ? std::string(",而缺少的计数文件只在它之下建立")
                                        : ",也无法打开" + utf8_to_gbk(count_file.string()) + ":" + std::strerror(errno);
            return;
        }
        wait_for(fd);
        struct stat locked {}, now {};
        if (::fstat(fd, &locked) == 0 && ::stat(count_file.c_str(), &now) == 0 && same_file(locked, now)) {
            count_file_ = fd;
            return;
        }
        ::close(fd);  // replaced while this count waited: the file now at the name is the one to lock
    }
    if (lock_file_ < 0) why_ += "," + utf8_to_gbk(count_file.string()) + "不断被替换";
}

CountLock::~CountLock() {
    // Closing releases each lock.
    if (count_file_ >= 0) ::close(count_file_);
    if (lock_file_ >= 0) ::close(lock_file_);
}

}  // namespace tollmere
