#include "tollmere/base/registry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/whole_file.h"

namespace tollmere {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

IniFile load_registry(const std::string& gbk_path) {
    std::string bytes;
    if (read_whole_file(native_path(gbk_path), bytes) != 0) return IniFile();
    // An editor that writes the mark writes UTF-8; without it the file is GBK, as INI files are.
    if (bytes.starts_with(kUtf8Mark)) return IniFile::parse(utf8_to_gbk(bytes.substr(kUtf8Mark.size())));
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
    const int error = read_whole_file(native_path(path_), bytes);
    if (error == 0) return {};
    return unreadable_file_text("注册表文件", native_path(path_), error);
}

bool Registry::readable_by_others() const {
    struct stat st {};
    return ::stat(native_path(path_).c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace tollmere
