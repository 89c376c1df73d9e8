// A small tmpfs of its own, mounted on a temporary folder, so a test can fill a disk for real
// and watch a writer meet "no space left". Only a process that may mount gets one (the
// superuser, or one holding CAP_SYS_ADMIN); mounted() says so. Unmounted when the object goes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "testing/plain/temp_dir.h"

namespace testing_support {

class SmallFilesystem {
public:
    explicit SmallFilesystem(std::size_t bytes);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& path() const { return dir_.path(); }

    // Takes every free byte with one filler file, so the next write that needs room fails;
    // free() gives the room back.
    void fill() const;
    void free() const;

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace testing_support
