// s_systemtime, the binding object's record for setting the clock: the eight 16-bit members of
// the original's SYSTEMTIME in its order, so its byte image is that record.
#pragma once

#include <cstdint>

namespace tollmere {

struct s_systemtime {
    std::uint16_t wyear = 0;
    std::uint16_t wmonth = 0;
    std::uint16_t wdayofweek = 0;
    std::uint16_t wday = 0;
    std::uint16_t whour = 0;
    std::uint16_t wminute = 0;
    std::uint16_t wsecond = 0;
    std::uint16_t wmilliseconds = 0;
};

}  // namespace tollmere
