#include "tollmere/system/port_reservation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include "tollmere/base/charset.h"
#include "tollmere/system/port_queue.h"
#include "tollmere/system/serial_line.h"

namespace tollmere {
namespace {

// The devices this process holds, by their inode, with the one descriptor its own opens share:
// a device that takes one opener at a time refuses every second open, this process's too. A
// device is held once at most, as a second reservation meets the first one's lock.
std::mutex reserved_mutex;
std::map<std::pair<dev_t, ino_t>, int> reserved;

constexpr int kRetryMs = 20;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Held by someone else, so worth waiting for: the lock, a terminal's exclusive mode and a
// device's one-opener rule, whatever the account (root passes a terminal's exclusive mode, and
// meets the lock instead).
bool busy(int err) { return err == EBUSY || err == EWOULDBLOCK || err == EINTR; }

// The device opened and locked as the port's own opens would, its line raw; -1 and `err` when
// it is not to be had now.
int open_locked(const std::string& path, bool device, int& err) {
    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (!device) flags |= O_CREAT | O_APPEND;  // a printer captured to a file
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        close(fd);
        return -1;
    }
    termios t{};
    if (isatty(fd) && tcgetattr(fd, &t) == 0) {
        // The lock keeps out our own processes; the terminal's exclusive mode keeps out any other
        // program for the whole turn, which could otherwise write into a slip while it prints.
        ioctl(fd, TIOCEXCL);
        make_raw(t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

}  // namespace

std::unique_ptr<PortReservation> PortReservation::take(const DeviceMap& map, const std::string& name,
                                                       Outcome& outcome) {
    outcome = Outcome::NoDevice;
    const auto path = map.port_path(name);
    if (!path) return nullptr;
    struct stat st{};
    bool exists = ::stat(path->c_str(), &st) == 0;
    const bool device = exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    if ((exists && !device && !S_ISREG(st.st_mode)) || (!exists && path->rfind("/dev/", 0) == 0)) return nullptr;
    if (!exists) {
        // A capture file is made now, as its port's open would make it, so the desks queue by it.
        const int made = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
        if (made < 0) return nullptr;
        exists = fstat(made, &st) == 0;
        close(made);
        if (!exists) return nullptr;
    }

    PortQueue queue(st);
    bool told = false;
    const long long deadline = now_ms() + kPortWaitMs;
    for (;;) {
        if (queue.first()) {
            int err = 0;
            const int fd = open_locked(*path, device, err);
            if (fd >= 0) {
                struct stat opened{};
                if (fstat(fd, &opened) != 0) {
                    close(fd);
                    return nullptr;
                }
                {
                    std::lock_guard lock(reserved_mutex);
                    reserved[{opened.st_dev, opened.st_ino}] = fd;
                }
                outcome = Outcome::Held;
                return std::unique_ptr<PortReservation>(new PortReservation(fd, opened.st_dev, opened.st_ino));
            }
            if (!busy(err)) return nullptr;
            if (!told && !queue.unordered().empty()) {
                told = true;
                std::fprintf(stderr, "tollmere: %s\n",
                             gbk_to_utf8(queue.unordered() + ",等待端口" + name + "时不按先后").c_str());
                std::fflush(stderr);
            }
        }
        if (now_ms() >= deadline) {
            outcome = Outcome::Busy;
            return nullptr;
        }
        usleep(kRetryMs * 1000);
    }
}

PortReservation::PortReservation(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}

PortReservation::~PortReservation() {
    {
        std::lock_guard lock(reserved_mutex);
        const auto it = reserved.find({device_, inode_});
        if (it != reserved.end() && it->second == fd_) reserved.erase(it);
    }
    if (isatty(fd_)) ioctl(fd_, TIOCNXCL);
    close(fd_);  // also drops the lock
}

bool PortReservation::held_by_this_process(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    std::lock_guard lock(reserved_mutex);
    return reserved.count({st.st_dev, st.st_ino}) != 0;
}

int PortReservation::share(dev_t device, ino_t inode) {
    std::lock_guard lock(reserved_mutex);
    const auto it = reserved.find({device, inode});
    if (it == reserved.end()) return -1;
    return fcntl(it->second, F_DUPFD_CLOEXEC, 0);
}

}  // namespace tollmere
