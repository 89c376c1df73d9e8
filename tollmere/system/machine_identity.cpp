#include "tollmere/system/machine_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tollmere/system/win32.h"

namespace tollmere {

namespace {

constexpr std::size_t kComputerNameLength = 15;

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
    if (buffer == nullptr || size == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::string name = computer_name();
    if (name.size() + 1 > *size) {
        *size = static_cast<std::uint32_t>(name.size() + 1);
        SetLastError(kErrorBufferOverflow);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<std::uint32_t>(name.size());
    return true;
}

bool GetUserNameA(char* buffer, std::uint32_t* size) {
    if (buffer == nullptr || size == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::string name = user_name();
    if (name.size() + 1 > *size) {
        *size = static_cast<std::uint32_t>(name.size() + 1);
        SetLastError(kErrorInsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<std::uint32_t>(name.size() + 1);
    return true;
}

}  // namespace tollmere
