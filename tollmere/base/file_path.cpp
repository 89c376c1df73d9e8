#include "tollmere/base/file_path.h"

#include <system_error>

#include "tollmere/base/charset.h"

namespace tollmere {

std::filesystem::path native_path(const std::string& gbk_name) {
    // After conversion no multibyte character holds a 0x5C byte, so every "\" left is a separator.
    std::string utf8 = gbk_to_utf8(gbk_name);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return std::filesystem::path(utf8);
}

std::string path_text(const std::filesystem::path& path) { return utf8_to_gbk(path.string()); }

bool file_exists(const std::string& gbk_name) {
    if (gbk_name.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(native_path(gbk_name), ec);
}

}  // namespace tollmere
