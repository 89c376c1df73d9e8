// s_process, the binding object's record for one entry of a process snapshot: the original's
// PROCESSENTRY32 in its ANSI form, field for field, with the program file's name held in place
// (296 bytes, no gaps).
#pragma once

#include <cstdint>

namespace tollmere {

struct s_process {
    std::uint32_t structsize = 0;
    std::uint32_t usage = 0;
    std::uint32_t processid = 0;
    std::uint32_t defaultheapid = 0;
    std::uint32_t moduleid = 0;
    std::uint32_t threads = 0;
    std::uint32_t parentprocessid = 0;
    std::uint32_t classbase = 0;
    std::uint32_t flags = 0;
    char filename[260] = {};
};
static_assert(sizeof(s_process) == 296, "PROCESSENTRY32 is 296 bytes");

}  // namespace tollmere
