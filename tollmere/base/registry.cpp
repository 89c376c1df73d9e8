#include "tollmere/base/registry.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tollmere/base/file_path.h"
#include "tollmere/base/whole_file.h"

namespace tollmere {

namespace {
const char* const kWhat = "注册表文件";
}  // namespace

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::string Registry::default_path() { return "/etc/tollmere/registry.ini"; }

Registry Registry::from_environment() {
    const char* env = std::getenv("TOLLMERE_REGISTRY");
    // The variable holds the file's name as the file system has it, kept byte for byte: a folder
    // whose name GBK cannot write is found all the same.
    return Registry(env && *env ? std::string(env) : default_path());
}

int Registry::get(const std::string& key_path, const std::string& value_name, std::string& value) const {
    auto found = load_ini_file(path_).find(key_path, value_name);
    if (!found) return -1;
    value = *found;
    return 1;
}

std::string Registry::read_error() const {
    std::string bytes;
    const int error = read_whole_file(std::filesystem::path(path_), bytes);
    if (error == 0) return {};
    return unreadable_file_text(kWhat, std::filesystem::path(path_), error);
}

NamedIniFile Registry::read(const std::string& key_path) const {
    return read_named_ini(std::filesystem::path(path_), kWhat, key_path, IniFile::Charset::Gbk);
}

bool Registry::readable_by_others() const {
    struct stat st {};
    return ::stat(std::filesystem::path(path_).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace tollmere
