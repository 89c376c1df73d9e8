// Serial-port set-up, shared by the receipt printer and the customer displays: init_port is the
// printer's routine (of_init_port), pos_init_port its display twin (pos_f_init_port). `port`
// may also name a drawer, whose library is initialised instead. The result is the upper-cased
// name when the device is ready, "NONE" when it is not; the port is closed again before either
// returns.
#pragma once

#include <cstdint>

#include "tollmere/base/nullable.h"

namespace tollmere {

class Globals;

Text init_port(Globals& g, const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
               std::int16_t stopbits);
Text pos_init_port(Globals& g, const Text& port, std::int16_t baudrate, std::int16_t bytesize,
                   std::int16_t parity, std::int16_t stopbits);

}  // namespace tollmere
