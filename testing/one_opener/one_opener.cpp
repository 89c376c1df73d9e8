// A stand-in, preloaded into a test's processes, for a printer device that takes one opener at a
// time as Linux's parallel-port and USB printer drivers do: an open of the file named by
// $ONE_OPENER_FILE fails with EBUSY, root's too, while another open of it is still there in this
// process or any other. The open it lets through holds a lock on its own open file, which the
// kernel drops at that file's last close, as the driver frees the device at its release.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

bool is_the_device(int fd) {
    const char* device = std::getenv("ONE_OPENER_FILE");
    struct stat want{}, got{};
    return device != nullptr && ::stat(device, &want) == 0 && fstat(fd, &got) == 0 && want.st_dev == got.st_dev &&
           want.st_ino == got.st_ino;
}

int one_opener(int fd) {
    if (fd < 0 || !is_the_device(fd)) return fd;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    close(fd);
    errno = EBUSY;
    return -1;
}

mode_t mode_of(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int real_openat(const char* entry, int dir, const char* path, int flags, mode_t mode) {
    const auto next = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, entry));
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(dir, path, flags, mode);
}

int real_open(const char* entry, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, entry));
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return one_opener(real_open("open", path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return one_opener(real_open("open64", path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return one_opener(real_openat("openat", dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return one_opener(real_openat("openat64", dir, path, flags, mode));
}

}
