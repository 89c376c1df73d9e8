/*
 * Reads a named file, or an open descriptor, to its end into a string, answering 0 or the errno of
 * the call that failed, and turns such an errno into GBK text naming the file.
 */
#include "tollmere/base/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tollmere/base/charset.h"

namespace tollmere {

int read_whole_file(const std::filesystem::path& file, std::string& bytes) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = read_to_end(fd, bytes);
    ::close(fd);
    return error;
}

int read_to_end(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, std::size_t(n));
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            // EINTR loops back to read again; any other error returns, with the bytes read so far
            // already appended.
            return errno;
        }
    }
}

std::string unreadable_file_text(const std::string& what, const std::filesystem::path& file, int error) {
    return what + " " + utf8_to_gbk(file.string()) + " 无法读取: " + utf8_to_gbk(std::strerror(error));
}

}  // namespace tollmere
