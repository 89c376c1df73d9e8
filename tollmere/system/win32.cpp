#include "tollmere/system/win32.h"

namespace tollmere {

namespace {
// Per thread, as on the original: a failure on one thread never hides another's.
thread_local std::uint32_t last_error = kErrorSuccess;
}  // namespace

std::uint32_t GetLastError() { return last_error; }

void SetLastError(std::uint32_t code) { last_error = code; }

}  // namespace tollmere
