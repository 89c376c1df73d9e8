#include "tollmere/system/atom_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

// Atom names compare without regard to ASCII letter case, as the original's do.
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string read_all(int fd) {
    std::string out;
    char buf[512];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}

bool same_file(int fd, const std::filesystem::path& path) {
    struct stat a{}, b{};
    return fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether some open handle anywhere still holds the marker. A marker nobody holds is left
// over from a process that ended without withdrawing it, and is removed on the spot.
bool held_by_anyone(const std::filesystem::path& path, std::string* name) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (name != nullptr) *name = read_all(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (same_file(fd, path)) unlink(path.c_str());
        close(fd);
        return false;
    }
    close(fd);
    return true;
}

}  // namespace

std::int16_t atom_number(const std::string& name) {
    const auto low = static_cast<std::uint16_t>(fnv1a(folded(name)) & 0x3FFF);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(0xC000 | low));
}

AtomTable::AtomTable(std::filesystem::path folder) : folder_(std::move(folder)) {}

AtomTable::~AtomTable() {
    for (auto& [atom, held] : held_) close(held.fd);
}

std::filesystem::path AtomTable::default_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return std::filesystem::path(runtime) / "tollmere";
    return std::filesystem::path("/tmp") / ("tollmere-" + std::to_string(getuid()));
}

std::filesystem::path AtomTable::marker(const std::string& name) const {
    char file[32];
    std::snprintf(file, sizeof file, "atom-%016llx", static_cast<unsigned long long>(fnv1a(folded(name))));
    return folder_ / file;
}

bool AtomTable::ensure_folder() const {
    if (mkdir(folder_.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    // Markers live only in a folder of our own: another user's folder could fake or hide them.
    struct stat st{};
    return lstat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

std::int16_t AtomTable::GlobalAddAtomA(const char* name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const std::int16_t atom = atom_number(name);
    const auto path = marker(name);
    const auto mine = held_.find(atom);
    if (mine != held_.end() && same_file(mine->second.fd, path)) {
        ++mine->second.uses;
        return atom;
    }
    if (mine != held_.end()) {  // withdrawn by another process meanwhile
        close(mine->second.fd);
        held_.erase(mine);
    }
    if (!ensure_folder()) {
        SetLastError(kErrorAccessDenied);
        return 0;
    }
    // A look-up may be clearing a dead marker at this moment: lock, then make sure the locked
    // file is still the one under the name, else start again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) break;
        if (flock(fd, LOCK_SH | LOCK_NB) == 0 && same_file(fd, path)) {
            const std::string text = name;
            if (ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
                held_[atom] = Held{text, fd, 1};
                return atom;
            }
        }
        close(fd);
        usleep(1000);
    }
    SetLastError(kErrorNotEnoughMemory);
    return 0;
}

std::int16_t AtomTable::GlobalFindAtomA(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    const std::int16_t atom = atom_number(name);
    const auto path = marker(name);
    const auto mine = held_.find(atom);
    if (mine != held_.end()) {
        if (same_file(mine->second.fd, path)) return atom;
        close(mine->second.fd);  // withdrawn by another process meanwhile
        held_.erase(mine);
    }
    return held_by_anyone(path, nullptr) ? atom : 0;
}

std::int16_t AtomTable::GlobalDeleteAtom(std::int16_t atom) {
    const auto mine = held_.find(atom);
    if (mine != held_.end()) {
        const auto path = marker(mine->second.name);
        if (--mine->second.uses > 0) return 0;
        close(mine->second.fd);
        held_.erase(mine);
        held_by_anyone(path, nullptr);  // removes the marker when we were its last holder
        return 0;
    }
    // An atom another process added: withdrawing it removes its marker for everyone.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("atom-", 0) != 0) continue;
        std::string name;
        if (!held_by_anyone(entry.path(), &name)) continue;
        if (!name.empty() && atom_number(name) == atom && marker(name) == entry.path()) {
            unlink(entry.path().c_str());
            return 0;
        }
    }
    SetLastError(kErrorInvalidHandle);
    return atom;
}

}  // namespace tollmere
