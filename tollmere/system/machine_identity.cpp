#include "tollmere/system/machine_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

constexpr std::size_t kComputerNameLength = 15;

// Both entries copy a name into a buffer of `*size` characters: too small a buffer fails with
// `too_small` and asks for the size needed; on success `*size` is the name's length, counting
// its NUL where the entry does.
bool copy_name(const std::string& name, char* buffer, std::uint32_t* size, std::uint32_t too_small,
               bool size_counts_nul) {
    if (buffer == nullptr || size == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (name.size() + 1 > *size) {
        *size = static_cast<std::uint32_t>(name.size() + 1);
        SetLastError(too_small);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<std::uint32_t>(name.size() + (size_counts_nul ? 1 : 0));
    return true;
}

}  // namespace

std::string computer_name() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "";
    std::string name = host;
    name = name.substr(0, name.find('.'));
    if (name.size() > kComputerNameLength) name.resize(kComputerNameLength);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

std::string user_name() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    const char* env = std::getenv("USER");
    return env == nullptr ? "" : env;
}

bool GetComputerNameA(char* buffer, std::uint32_t* size) {
    return copy_name(computer_name(), buffer, size, kErrorBufferOverflow, false);
}

bool GetUserNameA(char* buffer, std::uint32_t* size) {
    return copy_name(user_name(), buffer, size, kErrorInsufficientBuffer, true);
}

}  // namespace tollmere
