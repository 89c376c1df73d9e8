// File names travel inside as GBK text written the way the original platform wrote them
// (for example the start directory followed by "\Ormbelv4.ini"). native_path() is the one
// place they become Linux paths: UTF-8, with "\" read as the folder separator.
#pragma once

#include <filesystem>
#include <string>

namespace tollmere {

std::filesystem::path native_path(const std::string& gbk_name);
// A Linux path as a line for a person writes it: GBK, with "/" between its folders; a character
// GBK cannot hold is "?". Text for reading only: a path made back from it may be another file.
std::string path_text(const std::filesystem::path& path);
// The runtime's file-existence test: a regular file (or a link to one) at that name.
bool file_exists(const std::string& gbk_name);

}  // namespace tollmere
