// The computer name and the user name as the kernel's and the account library's entries give
// them. The computer name is the host name up to its first dot, upper-cased and cut to 15
// characters (the length the original's names have). Both entries take a buffer and its size
// in characters; too small a buffer fails and `size` then holds the size needed.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

std::string computer_name();
std::string user_name();

// On success the name and a NUL are in `buffer` and `size` holds the name's length.
bool GetComputerNameA(char* buffer, std::uint32_t* size);
// On success the name and a NUL are in `buffer` and `size` holds the length with the NUL.
bool GetUserNameA(char* buffer, std::uint32_t* size);

}  // namespace tollmere
