#include "tollmere/system/port_queue.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tollmere/base/charset.h"

namespace tollmere {
namespace {

constexpr const char* kDefaultFolder = "/run/lock/tollmere";

long long clock_ns(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Two contexts of one process asking in the same nanosecond still get two tickets.
std::atomic<unsigned> next_sequence{0};

// One queue per device, whichever node or link names it; a printer captured to a file queues by
// the file.
std::string queue_prefix(const struct stat& st) {
    char prefix[80];
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        std::snprintf(prefix, sizeof prefix, "port-%u-%u.", major(st.st_rdev), minor(st.st_rdev));
    else
        std::snprintf(prefix, sizeof prefix, "file-%llx-%llx.", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
    return prefix;
}

// The ticket's lock belongs to its own open file, so the kernel drops it whatever way its desk
// ends, and looking at it from another open (even in the same process) neither takes nor
// disturbs it.
bool lock_ticket(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool ticket_locked(int fd) {
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::string cannot_use(const std::string& folder, int err) {
    return "端口排队目录" + utf8_to_gbk(folder) + "无法使用(" + std::strerror(err) + ")";
}

}  // namespace

std::string PortQueue::folder() {
    const char* set = std::getenv("TOLLMERE_LOCK_DIR");
    return set != nullptr && *set != '\0' ? set : kDefaultFolder;
}

PortQueue::PortQueue(const struct stat& st) : folder_(folder()), prefix_(queue_prefix(st)) {
    if (mkdir(folder_.c_str(), 01777) == 0) {
        chmod(folder_.c_str(), 01777);  // past the umask: the desks of every account queue here
    } else if (errno != EEXIST) {
        unordered_ = cannot_use(folder_, errno);
        return;
    }
    dir_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        unordered_ = cannot_use(folder_, errno);
        return;
    }
    char name[160];
    std::snprintf(name, sizeof name, "%s%020lld.%010d.%010u", prefix_.c_str(), clock_ns(CLOCK_MONOTONIC),
                  static_cast<int>(getpid()), next_sequence++);
    name_ = name;
    fd_ = openat(dir_, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        unordered_ = cannot_use(folder_, errno);
        return;
    }
    fchmod(fd_, 0644);  // the other accounts' desks must open it to see its lock
    if (!lock_ticket(fd_)) {
        unordered_ = cannot_use(folder_, errno);
        unlinkat(dir_, name_.c_str(), 0);
        close(fd_);
        fd_ = -1;
    }
}

PortQueue::~PortQueue() {
    if (fd_ >= 0) {
        unlinkat(dir_, name_.c_str(), 0);
        close(fd_);
    }
    if (dir_ >= 0) close(dir_);
}

bool PortQueue::first() {
    if (fd_ < 0) return true;
    futimens(fd_, nullptr);
    const int listing = openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0) close(listing);
        return true;  // nothing to wait behind that can be seen
    }
    bool first = true;
    while (const dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        // Names sort as the desks asked: the moment is written at a fixed width.
        if (std::strncmp(name, prefix_.c_str(), prefix_.size()) != 0 || std::strcmp(name, name_.c_str()) >= 0) continue;
        if (ahead_and_alive(dirfd(entries), name)) {
            first = false;
            break;
        }
    }
    closedir(entries);
    return first;
}

bool PortQueue::ahead_and_alive(int dir, const char* name) const {
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool alive = false;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const long long renewed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        const bool stale = clock_ns(CLOCK_REALTIME) - renewed >= kStaleMs * 1000000LL;
        if (ticket_locked(fd))
            alive = !stale;
        else if (stale)
            unlinkat(dir, name, 0);  // its desk ended without giving it back (a ticket just made is never stale)
    }
    close(fd);
    return alive;
}

}  // namespace tollmere
