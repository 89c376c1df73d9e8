/*
 * Reads registry values from an INI file whose path comes from TOLLMERE_REGISTRY or a fixed
 * default. Each get rereads and parses the whole file, so changes on disk show at the next call,
 * and an unreadable file behaves like an empty one. read_error repeats the read only to say why it
 * failed, and readable_by_others checks the file's group and other read bits.
 */
#include "tollmere/runtime/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/file_path.h"
#include "tollmere/runtime/ini_file.h"

namespace tollmere {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The whole file, or the errno of the first call that failed (a folder fails at its read).
int read_bytes(const std::string& gbk_path, std::string& bytes) {
    const int fd = ::open(native_path(gbk_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[4096];
    int error = 0;
    // A read interrupted by a signal is retried; end of file or any other error ends the loop, and
    // only a real error is recorded.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            if (n < 0) error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

IniFile load_registry(const std::string& gbk_path) {
    std::string bytes;
    if (read_bytes(gbk_path, bytes) != 0) return IniFile();
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first line's
    // text.
    if (bytes.starts_with(kUtf8Mark)) bytes.erase(0, kUtf8Mark.size());
    return IniFile::parse(bytes);
}

}  // namespace

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::string Registry::default_path() { return "/etc/tollmere/registry.ini"; }

Registry Registry::from_environment() {
    const char* env = std::getenv("TOLLMERE_REGISTRY");
    // The variable holds a Linux (UTF-8) path; paths travel inside as GBK.
    return Registry(env && *env ? utf8_to_gbk(env) : default_path());
}

int Registry::get(const std::string& key_path, const std::string& value_name, std::string& value) const {
    auto found = load_registry(path_).find(key_path, value_name);
    if (!found) return -1;
    value = *found;
    return 1;
}

std::string Registry::read_error() const {
    std::string bytes;
    const int error = read_bytes(path_, bytes);
    if (error == 0) return {};
    return "注册表文件 " + path_ + " 无法读取: " + utf8_to_gbk(std::strerror(error));
}

bool Registry::readable_by_others() const {
    struct stat st {};
    return ::stat(native_path(path_).c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace tollmere
