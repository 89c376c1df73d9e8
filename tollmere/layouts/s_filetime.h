// s_filetime, the binding object's record for a file's time: its low and high 32 bits, the
// original's FILETIME in order, so its byte image is that record (8 bytes).
#pragma once

#include <cstdint>

namespace tollmere {

struct s_filetime {
    std::int32_t dwlowdatetime = 0;
    std::int32_t dwhighdatetime = 0;
};
static_assert(sizeof(s_filetime) == 8, "FILETIME is 8 bytes");

}  // namespace tollmere
