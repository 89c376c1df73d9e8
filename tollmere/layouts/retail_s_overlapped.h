// retail_s_overlapped, the overlapped-I/O record every port write passes, zeroed. Port writes
// here are synchronous, so the record is carried along and never read.
#pragma once

#include <cstdint>

namespace tollmere {

struct retail_s_overlapped {
    std::int32_t internal = 0;
    std::int32_t internalhigh = 0;
    std::int32_t offset = 0;
    std::int32_t offsethigh = 0;
    std::int32_t hevent = 0;
};

}  // namespace tollmere
