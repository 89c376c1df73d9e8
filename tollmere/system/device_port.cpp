#include "tollmere/system/device_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "tollmere/system/port_reservation.h"
#include "tollmere/system/serial_line.h"
#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::uint32_t open_error(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return kErrorFileNotFound;
        case ENOTDIR:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EBUSY:
        case EWOULDBLOCK:
            return kErrorAccessDenied;
        default:
            return kErrorGenFailure;
    }
}

}  // namespace

DevicePort::DevicePort(int fd, bool serial, int write_timeout_ms)
    : fd_(fd), serial_(serial), write_timeout_ms_(write_timeout_ms) {}

DevicePort::~DevicePort() {
    if (fd_ < 0) return;
    if (serial_) {
        // Bytes a stalled printer did not take are dropped, so the close does not wait the
        // line's closing time for them.
        if (failed_) tcflush(fd_, TCOFLUSH);
        // A reserved port keeps its exclusive mode to the end of the reservation, which owns it.
        if (!PortReservation::held_by_this_process(fd_)) ioctl(fd_, TIOCNXCL);
    }
    close(fd_);  // also drops the exclusive lock
}

std::unique_ptr<DevicePort> DevicePort::open(const DeviceMap& map, const std::string& name,
                                             bool want_read, int write_timeout_ms) {
    const auto path = map.port_path(name);
    if (!path) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    return open_path(*path, want_read, write_timeout_ms);
}

std::unique_ptr<DevicePort> DevicePort::open_path(const std::string& path, bool want_read,
                                                  int write_timeout_ms) {
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const bool device = exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
    if (exists && !device && !S_ISREG(st.st_mode)) {
        SetLastError(kErrorFileNotFound);  // a folder, a socket ...: nothing a port can be
        return nullptr;
    }
    // A missing device (an unplugged adapter, a board without that port) is missing: only a
    // capture file outside /dev is ever created, never a stand-in for a device node.
    if (!exists && path.rfind("/dev/", 0) == 0) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    // A port this process holds reserved (a slip, a receipt) is written through the
    // reservation's own open: a device that takes one opener at a time refuses a second one.
    if (exists) {
        const int shared = PortReservation::share(st.st_dev, st.st_ino);
        if (shared >= 0) {
            termios t{};
            const bool serial = isatty(shared) && tcgetattr(shared, &t) == 0;
            return std::unique_ptr<DevicePort>(new DevicePort(shared, serial, write_timeout_ms));
        }
    }
    // Non-blocking so a serial line with its carrier down cannot stall the open; writes
    // wait on poll with a deadline instead.
    int flags = (want_read ? O_RDWR : O_WRONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (!device) flags |= O_CREAT | O_APPEND;  // a printer captured to a file
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        SetLastError(open_error(errno));
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        SetLastError(err == EWOULDBLOCK ? kErrorAccessDenied : open_error(err));
        return nullptr;
    }
    termios t{};
    const bool serial = isatty(fd) && tcgetattr(fd, &t) == 0;
    if (serial) {
        // The lock above keeps out our own processes; the terminal's exclusive mode keeps out
        // any other program, which could otherwise write into a slip while it prints.
        ioctl(fd, TIOCEXCL);
        make_raw(t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return std::unique_ptr<DevicePort>(new DevicePort(fd, serial, write_timeout_ms));
}

bool DevicePort::write(const void* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    if (dead_) {
        SetLastError(kErrorTimeout);
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    const long long deadline = now_ms() + write_timeout_ms_;
    while (written < count) {
        const ssize_t n = ::write(fd_, p + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            failed_ = true;
            SetLastError(kErrorWriteFault);
            return false;
        }
        const long long left = deadline - now_ms();
        if (left <= 0) {
            dead_ = failed_ = true;
            SetLastError(kErrorTimeout);
            return false;
        }
        // Some printer drivers report ready while still busy: never wait longer than a tick
        // between attempts, so such a device is retried rather than spun on.
        pollfd pfd{fd_, POLLOUT, 0};
        poll(&pfd, 1, static_cast<int>(left < 20 ? left : 20));
    }
    return true;
}

bool DevicePort::write(const std::string& bytes) {
    std::size_t written = 0;
    return write(bytes.data(), bytes.size(), written);
}

bool DevicePort::configure(const SerialLine& line) {
    if (!serial_) return true;
    termios t{};
    if (tcgetattr(fd_, &t) != 0 || !apply_serial_line(line, t)) return false;
    return tcsetattr(fd_, TCSANOW, &t) == 0;
}

}  // namespace tollmere
