// Reading and writing the exchange files in TXT/. Files the gateway writes are replaced
// atomically (temporary file, then an exchange of names) with every line ending in CR LF, so a
// host never reads half a file. A read never waits and never grows past its bound: only a
// regular file is read (no symlink, FIFO or device), one larger than the bound is refused, and
// so is one that changed while it was read (a host writing it in place), never half-read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentor {

// False when the file cannot be opened or read; `error`, when given, then holds errno
// (ELOOP for a symlink, EISDIR for a folder, EINVAL for anything else but a regular file,
// EFBIG past `max_bytes`, EAGAIN when it changed while it was read).
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, size_t max_bytes, int* error = nullptr);
bool ReadTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, size_t max_bytes,
                   int* error = nullptr);
// With `old_content` given, the replaced file is left under the returned name for the caller
// to remove (unlink) once the hurry is over; it is never the name of a live exchange file.
// `error`, when given, holds errno of a failure (EISDIR for a folder in the file's place).
bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines,
                   std::string* old_content = nullptr, int* error = nullptr);
bool FileExists(const std::filesystem::path& file);

// Removes from `dir` the temporary files that WriteTextFile left for any of `files` in a run
// that ended between writing and renaming (killed), as they may hold a whole request with its
// password. Names of that form for other files are left alone: they may be a host's. Returns
// one line (GBK) for each that could not be removed.
std::vector<std::string> RemoveLeftoverTemporaries(const std::filesystem::path& dir,
                                                   const std::vector<std::string>& files);

// Why a file could not be read or written, for a person (GBK): the errno of the calls above,
// with `max_bytes` the bound of the read that refused it.
std::string FileErrorText(int error, size_t max_bytes = 0);

}  // namespace zentor
