#include "tollmere/runtime/registry.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/file_path.h"
#include "tollmere/runtime/ini_file.h"

namespace tollmere {

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::string Registry::default_path() { return "/etc/tollmere/registry.ini"; }

Registry Registry::from_environment() {
    const char* env = std::getenv("TOLLMERE_REGISTRY");
    // The variable holds a Linux (UTF-8) path; paths travel inside as GBK.
    return Registry(env && *env ? utf8_to_gbk(env) : default_path());
}

int Registry::get(const std::string& key_path, const std::string& value_name, std::string& value) const {
    auto found = IniFile::load(path_).find(key_path, value_name);
    if (!found) return -1;
    value = *found;
    return 1;
}

bool Registry::readable_by_others() const {
    struct stat st {};
    return ::stat(native_path(path_).c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

}  // namespace tollmere
