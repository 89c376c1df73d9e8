// pos_s_overlapped: the same five fields as retail_s_overlapped, which some display drivers
// keep as a local; nothing takes it.
#pragma once

#include <cstdint>

namespace tollmere {

struct pos_s_overlapped {
    std::int32_t internal = 0;
    std::int32_t internalhigh = 0;
    std::int32_t offset = 0;
    std::int32_t offsethigh = 0;
    std::int32_t hevent = 0;
};

}  // namespace tollmere
