// Reading and writing the exchange files in TXT/. Files the gateway writes are replaced
// atomically (temporary file, then an exchange of names) with every line ending in CR LF, so a
// host never reads half a file. A read never waits and never grows past its bound: only a
// regular file is read (no symlink, FIFO or device), and one larger than the bound is refused.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentor {

// False when the file cannot be opened or read; `error`, when given, then holds errno
// (ELOOP for a symlink, EINVAL for anything but a regular file, EFBIG past `max_bytes`).
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, size_t max_bytes, int* error = nullptr);
bool ReadTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, size_t max_bytes,
                   int* error = nullptr);
// With `old_content` given, the replaced file is left under the returned name for the caller
// to remove (unlink) once the hurry is over; it is never the name of a live exchange file.
bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                   std::string* old_content = nullptr);
bool FileExists(const std::filesystem::path& file);

}  // namespace zentor
