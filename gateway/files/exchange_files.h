// Reading and writing the exchange files in TXT/. Files the gateway writes are replaced
// atomically (temporary file, then an exchange of names) with every line ending in CR LF, so a
// host never reads half a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentor {

// False when the file cannot be opened or read; `error`, when given, then holds errno.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, int* error = nullptr);
bool ReadTextLines(const std::filesystem::path& file, std::vector<std::string>& lines, int* error = nullptr);
bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines);
bool FileExists(const std::filesystem::path& file);

}  // namespace zentor
