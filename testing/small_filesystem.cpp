/*
 * Mounts a tmpfs capped at the given size over the temporary folder, records the reason when the
 * mount fails, and detaches the mount in the destructor. fill() and free() create and remove one
 * filler file inside it.
 */
#include "testing/small_filesystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {
namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

SmallFilesystem::SmallFilesystem(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) why_not_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
}

SmallFilesystem::~SmallFilesystem() {
    // A lazy detach unmounts even while something still holds a file open there.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

void SmallFilesystem::fill() const {
    const std::filesystem::path filler = dir_.path() / kFiller;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    // Whole pages first, then single bytes into whatever the last page leaves.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Each loop ends when write stops returning a positive count, which happens once no byte fits.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

void SmallFilesystem::free() const {
    std::error_code ec;
    std::filesystem::remove(dir_.path() / kFiller, ec);
}

}  // namespace testing_support
