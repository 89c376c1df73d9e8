#include "tollmere/system/port_reservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace tollmere {
namespace {

// flock() locks belong to an open file, so a second open by this same process would find the
// reservation's own lock in its way: the reserved files are known here instead.
std::mutex reserved_mutex;
std::map<std::pair<dev_t, ino_t>, int> reserved;

constexpr int kRetryMs = 20;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::unique_ptr<PortReservation> PortReservation::take(const DeviceMap& map, const std::string& name,
                                                       Outcome& outcome) {
    outcome = Outcome::NoDevice;
    const auto path = map.port_path(name);
    if (!path) return nullptr;
    struct stat st{};
    const bool exists = ::stat(path->c_str(), &st) == 0;
    const bool device = exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    if ((exists && !device && !S_ISREG(st.st_mode)) || (!exists && path->rfind("/dev/", 0) == 0)) return nullptr;
    // Opened as the port itself will be (a capture file is made when missing), but never put in
    // a terminal's exclusive mode, which would shut out this process's own opens too.
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (!device) flags |= O_CREAT | O_APPEND;
    const int fd = ::open(path->c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    const long long deadline = now_ms() + kPortWaitMs;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || now_ms() >= deadline) {
            close(fd);
            outcome = Outcome::Busy;
            return nullptr;
        }
        usleep(kRetryMs * 1000);
    }
    {
        std::lock_guard lock(reserved_mutex);
        ++reserved[{st.st_dev, st.st_ino}];
    }
    outcome = Outcome::Held;
    return std::unique_ptr<PortReservation>(new PortReservation(fd, st.st_dev, st.st_ino));
}

PortReservation::PortReservation(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}

PortReservation::~PortReservation() {
    {
        std::lock_guard lock(reserved_mutex);
        auto it = reserved.find({device_, inode_});
        if (it != reserved.end() && --it->second == 0) reserved.erase(it);
    }
    close(fd_);  // also drops the lock
}

bool PortReservation::held_by_this_process(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    std::lock_guard lock(reserved_mutex);
    return reserved.count({st.st_dev, st.st_ino}) != 0;
}

}  // namespace tollmere
