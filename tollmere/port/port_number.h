// The number of a serial port as the serial helper library takes it: "COM" and one digit 1..9
// (any letter case) gives that digit; every other name gives 0, which opens nothing, so
// "COM10" or "COM11" can never reach COM1 or COM0's neighbour by their last character.
#pragma once

#include <cstdint>
#include <string>

namespace tollmere {

std::int16_t com_port_number(const std::string& port);

}  // namespace tollmere
