/*
 * Wraps one POSIX descriptor. open sets the descriptor and the line or stream mode together, and
 * write uses both. close is also run by the destructor and by any reopen, and it releases the
 * flock with the descriptor.
 */
#include "tollmere/base/runtime_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "tollmere/base/file_path.h"

namespace tollmere {

RuntimeFile::~RuntimeFile() { close(); }

int RuntimeFile::open(const std::string& gbk_name, FileMode mode, FileAccess access, FileLock lock,
                      FileWriteMode write_mode) {
    // Reopening drops any file already held, so a failed open leaves the object closed.
    close();
    if (gbk_name.empty()) return -1;
    int flags = O_CLOEXEC | O_NOCTTY;
    if (access == FileAccess::Write)
        flags |= O_WRONLY | O_CREAT | (write_mode == FileWriteMode::Replace ? O_TRUNC : O_APPEND);
    else
        flags |= O_RDONLY;
    // Take the lock before truncating, so a locked file keeps its content.
    int fd = ::open(native_path(gbk_name).c_str(), flags & ~O_TRUNC, 0644);
    if (fd < 0) return -1;
    // LOCK_NB makes a second writer fail at once with -1 instead of waiting; Shared takes no lock
    // at all.
    if (lock != FileLock::Shared && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    fd_ = fd;
    mode_ = mode;
    return 1;
}

long RuntimeFile::write(const std::string& bytes) {
    if (fd_ < 0) return -1;
    // The CR LF counts in the result: writing two bytes in line mode returns 4.
    std::string out = mode_ == FileMode::Line ? bytes + "\r\n" : bytes;
    std::size_t done = 0;
    while (done < out.size()) {
        // A short write resumes at `done`, and an interrupted call is retried.
        ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += std::size_t(n);
    }
    return long(done);
}

int RuntimeFile::close() {
    if (fd_ < 0) return -1;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 1 : -1;
}

}  // namespace tollmere
