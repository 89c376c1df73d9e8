/*
 * Checks the length first, so only a four-character "COMn" name gives its digit; anything else
 * gives 0.
 */
#include "tollmere/port/port_number.h"

#include "tollmere/base/text.h"

namespace tollmere {

std::int16_t com_port_number(const std::string& port) {
    if (port.size() != 4 || upper(port.substr(0, 3)) != "COM") return 0;
    const char digit = port[3];
    return (digit >= '1' && digit <= '9') ? std::int16_t(digit - '0') : std::int16_t(0);
}

}  // namespace tollmere
