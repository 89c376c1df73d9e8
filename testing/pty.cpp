/*
 * Wraps an openpty pair: the slave path goes to the code under test, the master is read with poll
 * under a deadline, and the slave's termios is decoded into a baud number and a framing string. It
 * also writes device map files and picks a device that fails every write. Reads and settings rely
 * on both handles staying open for the object's life.
 */
#include "testing/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "testing/plain/monotonic_clock.h"
#include "testing/plain/temp_dir.h"

namespace testing_support {

namespace {

struct SpeedRow {
    speed_t code;
    unsigned bits;
};

// Maps termios speed codes to bits per second; a code missing here makes baud() return 0.
constexpr SpeedRow kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
};

}  // namespace

Pty::Pty() {
    // openpty writes the slave's device name into this buffer.
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    path_ = name;
    // The master is read with poll and a deadline, never blocking forever.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

std::string Pty::read(std::size_t count, int timeout_ms) const {
    std::string got;
    const long long deadline = monotonic_ms() + timeout_ms;
    while (got.size() < count) {
        const long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        // A poll that times out or fails loops back to the deadline check instead of reading.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        // Never asks for more than is still missing, so bytes past `count` stay queued for the
        // next call.
        const std::size_t want = std::min(sizeof buf, count - got.size());
        // EAGAIN after a spurious wake and EINTR are retried. End of file or any other error
        // returns what arrived so far.
        const ssize_t n = ::read(master_, buf, want);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    return got;
}

std::string Pty::read_all(int quiet_ms) const {
    std::string got;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        // One gap of quiet_ms with nothing readable ends the read, so a sender pausing longer is
        // cut off mid-stream.
        if (poll(&p, 1, quiet_ms) <= 0) break;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            break;
        }
    }
    return got;
}

termios Pty::settings() const {
    termios t{};
    // Read through our own slave handle: it is the line the code under test configured.
    if (tcgetattr(slave_, &t) != 0) {
        throw std::runtime_error(std::string("tcgetattr: ") + std::strerror(errno));
    }
    return t;
}

unsigned Pty::baud() const {
    const termios t = settings();
    // Only the output speed is reported; for example the code B9600 becomes 9600.
    const speed_t code = cfgetospeed(&t);
    for (const auto& row : kSpeeds) {
        if (row.code == code) return row.bits;
    }
    return 0;
}

std::string Pty::framing() const {
    const termios t = settings();
    std::string out;
    switch (t.c_cflag & CSIZE) {
        case CS5: out += '5'; break;
        case CS6: out += '6'; break;
        case CS7: out += '7'; break;
        // CS8, and any value not matched above, give '8'.
        default: out += '8'; break;
    }
    if (!(t.c_cflag & PARENB)) {
        out += 'N';
    } else if (t.c_cflag & CMSPAR) {
        // With CMSPAR the parity bit is fixed: PARODD selects mark, otherwise space. Without
        // CMSPAR, CS7 | PARENB | CSTOPB gives "7E2".
        out += (t.c_cflag & PARODD) ? 'M' : 'S';
    } else {
        out += (t.c_cflag & PARODD) ? 'O' : 'E';
    }
    out += (t.c_cflag & CSTOPB) ? '2' : '1';
    return out;
}

std::filesystem::path write_device_map(const TempDir& dir,
                                       const std::map<std::string, std::string>& ports,
                                       const std::string& file_name) {
    std::string text = "[ports]\n";
    // std::map iterates in name order, so the file lists ports sorted by name.
    for (const auto& [name, path] : ports) text += name + "=" + path + "\n";
    return dir.write(file_name, text);
}

std::filesystem::path full_device(const TempDir& dir) {
    struct stat full {};
    const std::filesystem::path own = dir / "full";
    // mknod of a character device needs privilege; when it or stat fails, /dev/full itself is
    // used.
    if (stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode) &&
        mknod(own.c_str(), S_IFCHR | 0666, full.st_rdev) == 0) {
        // A node on a file system mounted without devices cannot be opened: the shared one then.
        const int fd = open(own.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            return own;
        }
        // The node that cannot be opened is removed before falling back.
        std::filesystem::remove(own);
    }
    return "/dev/full";
}

}  // namespace testing_support
