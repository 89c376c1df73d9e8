// The runtime's file functions: open a file in line or stream mode, write, close. In line mode
// every write ends with CR LF; stream mode writes the bytes as given. A lock other than Shared
// is an exclusive advisory lock held while the file is open, so two writers never interleave.
// The file closes when the object goes, whatever way the routine ends.
#pragma once

#include <string>

namespace tollmere {

enum class FileMode { Line, Stream };
enum class FileAccess { Read, Write };
enum class FileLock { ReadWrite, Read, Write, Shared };
enum class FileWriteMode { Append, Replace };

class RuntimeFile {
public:
    RuntimeFile() = default;
    ~RuntimeFile();
    RuntimeFile(const RuntimeFile&) = delete;
    RuntimeFile& operator=(const RuntimeFile&) = delete;

    // 1, or -1 when the file cannot be opened or is locked by another holder. Writing creates
    // a missing file; reading needs an existing one.
    int open(const std::string& gbk_name, FileMode mode, FileAccess access, FileLock lock = FileLock::ReadWrite,
             FileWriteMode write_mode = FileWriteMode::Append);
    // The bytes written (line end included), or -1.
    long write(const std::string& bytes);
    int close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    FileMode mode_ = FileMode::Line;
};

}  // namespace tollmere
