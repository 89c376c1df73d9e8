// The numbers of the Windows API that the library's bindings pass around: handle and flag
// values, error codes, and the calling thread's last error, which every stand-in entry sets
// on failure exactly where its Windows counterpart would.
#pragma once

#include <cstdint>

namespace tollmere {

using Handle = std::int32_t;  // a handle as the bindings declare it: a 32-bit long

constexpr Handle kInvalidHandle = -1;  // INVALID_HANDLE_VALUE: all bits set

constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kOpenExisting = 3;
constexpr std::uint32_t kFileAttributeNormal = 0x80;

enum Win32Error : std::uint32_t {
    kErrorSuccess = 0,
    kErrorInvalidFunction = 1,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorWriteFault = 29,
    kErrorGenFailure = 31,
    kErrorInvalidParameter = 87,
    kErrorBufferOverflow = 111,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorAlreadyExists = 183,
    kErrorPrivilegeNotHeld = 1314,
    kErrorTimeout = 1460,
};

// The calling thread's last error, as GetLastError and SetLastError keep it.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

}  // namespace tollmere
