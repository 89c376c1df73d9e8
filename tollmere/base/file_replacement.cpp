#include "tollmere/base/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tollmere/base/charset.h"
#include "tollmere/base/whole_file.h"

namespace tollmere {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

// Named after the writing thread, which no other living thread shares, so two saves of one
// file in one process never write into each other's temporary.
std::filesystem::path temporary_for(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += "." + std::to_string(::gettid()) + ".tmp";
    return temp;
}

// GBK, as every text the library hands on; the path is the file system's UTF-8.
std::string failed(const std::string& what, const std::filesystem::path& path) {
    return what + utf8_to_gbk(path.string()) + ":" + std::strerror(errno);
}

// Every byte written from the file's start, and the file then exactly that long.
bool write_whole(int fd, std::string_view bytes) {
    off_t at = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
        at += n;
    }
    struct stat written {};
    if (::ftruncate(fd, at) != 0 || ::fstat(fd, &written) != 0) return false;
    if (written.st_size != at) {
        errno = EIO;  // the file system kept less than it took
        return false;
    }
    return true;
}

// Write permission as the file states it: the superuser passes every access check, but a file
// without any write bit is one its owner meant to be left alone.
bool writable(const std::filesystem::path& target, const struct stat& status) {
    if ((status.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Why a file that is there cannot take new content: not a regular file, or not writable.
bool refused(const std::filesystem::path& target, const struct stat& old, std::string& error) {
    if (!S_ISREG(old.st_mode)) {
        error = utf8_to_gbk(target.string()) + "不是普通文件";
        return true;
    }
    if (!writable(target, old)) {
        error = failed("无法写入", target);
        return true;
    }
    return false;
}

// The new file takes the old one's owner and group where this process may give them, and
// then its mode (a change of owner may clear the set-id bits).
bool keep_identity(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// The rename itself reaches the disk only with its folder.
void flush_folder(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path link_target(const std::filesystem::path& file) {
    std::filesystem::path target = file;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(target, ec)) return target;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return file;
}

bool replace_file(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    const std::filesystem::path target = link_target(file);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        error = failed("无法查看", target);
        return false;
    }
    if (exists && refused(target, old, error)) return false;

    const std::filesystem::path temp = temporary_for(target);
    // A new file gets the mode any new file would; an old file's mode is set once it is ours.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0) {
        error = failed("无法建立", temp);
        return false;
    }
    bool ok = (!exists || keep_identity(fd, old)) && write_whole(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) error = failed("无法写入", temp);
    if (::close(fd) != 0 && ok) {
        error = failed("无法写入", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = failed("无法替换", target);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    flush_folder(target);
    return true;
}

bool rewrite_in_place(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    const std::filesystem::path target = link_target(file);
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat old {};
    if (fd < 0 || ::fstat(fd, &old) != 0) {
        error = failed("无法打开", target);
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::string before;
    bool ok = !refused(target, old, error);
    if (ok && (errno = read_to_end(fd, before)) != 0) {
        error = failed("无法读取", target);
        ok = false;
    }
    if (ok && !(write_whole(fd, bytes) && ::fsync(fd) == 0)) {
        error = failed("无法写入", target);
        if (!(write_whole(fd, before) && ::fsync(fd) == 0)) error += ";原有内容也未能恢复";
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = failed("无法写入", target);
        ok = false;
    }
    return ok;
}

void remove_stale_temporaries(const std::filesystem::path& file) {
    const std::filesystem::path target = link_target(file);
    const std::string prefix = target.filename().string() + ".";
    const std::string suffix = ".tmp";
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) continue;
        // A thread's number names its process to kill(), so a running writer is never touched.
        const pid_t writer = static_cast<pid_t>(std::stol(id));
        if (writer > 0 && ::kill(writer, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace tollmere
