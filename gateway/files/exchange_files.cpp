#include "gateway/files/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

// Puts the finished temporary file in place of `file`. A rename over an existing file makes
// some file systems (ext4) write the new file to disk inside the call; exchanging the two
// names and removing the old file does not, and a reader still only ever opens a whole file.
bool Replace(const std::string& tmp, const std::filesystem::path& file, std::string* old_content) {
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat st {};
        if (lstat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // A folder stood there, which a rename would never have replaced: put it back.
            renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE);
            errno = EISDIR;
            return false;
        }
        if (old_content) *old_content = tmp;  // the caller removes it when it has time
        else unlink(tmp.c_str());
        return true;
    }
    // No file to exchange with yet, or a file system without the exchange.
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

constexpr char kTemporaryEnd[] = ".tmp";

// The name of the temporary file that `file`'s write on thread `tid` uses, in the same folder.
std::string TemporaryName(const std::string& file, const std::string& tid) {
    return "." + file + "." + tid + kTemporaryEnd;
}

// The file whose temporary `entry` is, or "" when `entry` is no temporary name.
std::string TemporaryOf(const std::string& entry) {
    const size_t end = sizeof kTemporaryEnd - 1;
    if (entry.size() <= end + 1 || entry[0] != '.' || entry.compare(entry.size() - end, end, kTemporaryEnd) != 0)
        return "";
    const std::string inner = entry.substr(1, entry.size() - end - 1);
    const size_t dot = inner.rfind('.');
    if (dot == std::string::npos || !AllDigits(inner.substr(dot + 1))) return "";
    return inner.substr(0, dot);
}

}  // namespace

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, size_t max_bytes, int* error) {
    // One open and plain reads: a reply is read on the relay path, where every call counts.
    // Non-blocking, so a FIFO in a file's place cannot hold the reader at the open.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    auto fail = [&](int why) {
        if (error) *error = why;
        close(fd);
        return false;
    };
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) return fail(EFBIG);
    bytes.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            // A file that grows while it is read is held to the same bound.
            if (bytes.size() + static_cast<size_t>(n) > max_bytes) return fail(EFBIG);
            bytes.append(chunk, static_cast<size_t>(n));
            // A regular file reads short only at its end: a small file costs one read.
            if (static_cast<size_t>(n) < sizeof chunk) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        break;
    }
    // A host that rewrites the file in place while it is read leaves a mix of old and new
    // bytes, or only the start of the new ones: refused, so the reason can be told.
    struct stat after {};
    if (fstat(fd, &after) != 0) return fail(errno);
    if (static_cast<unsigned long long>(after.st_size) != bytes.size() || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return fail(EAGAIN);
    close(fd);
    return true;
}

bool ReadTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, size_t max_bytes,
                   int* error) {
    std::string bytes;
    if (!ReadFileBytes(file, bytes, max_bytes, error)) return false;
    lines = SplitLines(bytes);
    return true;
}

bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                   std::string* old_content, int* error) {
    std::string bytes;
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    // One temporary name per thread (thread ids are unique while the thread lives), so that no
    // random name has to be found; a stale one from an ended run is removed, never reused, so
    // the new file always gets its own mode. Owner only: request files carry passwords, and
    // the host runs as the same user anyway (the host-link folder is private to it).
    const std::string tmpl =
        (file.parent_path() / TemporaryName(file.filename().string(), std::to_string(gettid()))).string();
    int fd = open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && unlink(tmpl.c_str()) == 0)
        fd = open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    size_t done = 0;
    int why = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && !why) why = errno;
    if (!why && !Replace(tmpl, file, old_content)) why = errno;
    if (!why) return true;
    unlink(tmpl.c_str());
    if (error) *error = why;
    return false;
}

std::vector<std::string> RemoveLeftoverTemporaries(const std::filesystem::path& dir,
                                                   const std::vector<std::string>& files) {
    std::vector<std::string> failures;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const std::string of = TemporaryOf(entry);
        if (of.empty() || std::find(files.begin(), files.end(), of) == files.end()) continue;
        // Only what the writer makes: a regular file (not followed when it is a link).
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(it->path().c_str()) == 0 || errno == ENOENT) continue;
        const std::string why = FileErrorText(errno);
        failures.push_back("上次运行留下的临时文件" + Utf8ToGbk(it->path().string()) + "无法删除：" + why);
    }
    return failures;
}

std::string FileErrorText(int error, size_t max_bytes) {
    switch (error) {
        case ENOENT: return "不存在";
        case ELOOP: return "是符号链接";
        case EINVAL: return "不是普通文件";
        case EISDIR: return "是文件夹";
        case EFBIG: return "超过" + std::to_string(max_bytes) + "字节";
        case EAGAIN: return "读取时正被改写";
        default: {
            char buf[128];
            return Utf8ToGbk(strerror_r(error, buf, sizeof buf));
        }
    }
}

bool FileExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

}  // namespace zentor
