// A file read whole, as the start-up files that a person names are (the registry file, the
// device map, the INI settings) and every file read before it is written back: either all of
// its bytes or the errno of the call that failed, so a file that is there but unreadable is
// never taken for an empty one.
#pragma once

#include <filesystem>
#include <string>

namespace tollmere {

// 0 with the file's bytes appended to `bytes`, else the errno of the first call that failed (a
// folder fails at its read, with EISDIR).
int read_whole_file(const std::filesystem::path& file, std::string& bytes);

// The same for a file already open as `fd`, from where it stands to its end; `fd` stays open.
int read_to_end(int fd, std::string& bytes);

// "<what> <file> 无法读取: <reason>" in GBK, for a person: `what` names the kind of file.
std::string unreadable_file_text(const std::string& what, const std::filesystem::path& file, int error);

}  // namespace tollmere
