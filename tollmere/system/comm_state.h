// The serial settings block of the original (its 28-byte device-control block) over termios:
// BuildCommDCBA fills a block from a mode-style definition, GetCommState reads a port's
// settings into one, SetCommState applies one. Each entry reads and writes exactly the 28
// bytes of the block at the address it is given and nothing beyond, which the record of the
// bindings relies on (its later fields must keep their values).
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

#include "tollmere/system/port_handles.h"
#include "tollmere/system/win32.h"

namespace tollmere {

// The block, member for member; the flag word holds the original's bit fields.
struct Dcb {
    std::uint32_t DCBlength;
    std::uint32_t BaudRate;
    std::uint32_t flags;
    std::uint16_t wReserved;
    std::uint16_t XonLim;
    std::uint16_t XoffLim;
    std::uint8_t ByteSize;
    std::uint8_t Parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits;  // 0 one, 1 one and a half, 2 two
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    std::uint16_t wReserved1;
};
static_assert(sizeof(Dcb) == 28, "the settings block is 28 bytes");

// Bits of Dcb::flags.
namespace dcb_flag {
constexpr std::uint32_t kBinary = 1u << 0;
constexpr std::uint32_t kParity = 1u << 1;
constexpr std::uint32_t kOutxCtsFlow = 1u << 2;
constexpr std::uint32_t kOutxDsrFlow = 1u << 3;
constexpr std::uint32_t kDtrControlShift = 4;  // two bits: 0 disable, 1 enable, 2 handshake
constexpr std::uint32_t kDsrSensitivity = 1u << 6;
constexpr std::uint32_t kTxContinueOnXoff = 1u << 7;
constexpr std::uint32_t kOutX = 1u << 8;
constexpr std::uint32_t kInX = 1u << 9;
constexpr std::uint32_t kErrorChar = 1u << 10;
constexpr std::uint32_t kNull = 1u << 11;
constexpr std::uint32_t kRtsControlShift = 12;  // two bits: 0 disable, 1 enable, 2 handshake
constexpr std::uint32_t kAbortOnError = 1u << 14;
}  // namespace dcb_flag

// Entries: `block` is the address of a 28-byte settings block (the caller's record image).
// BuildCommDCBA sets speed, parity, data and stop bits from the definition, switches flow
// control off and leaves the rest of the block as it was; kErrorInvalidParameter when the
// definition does not parse.
bool BuildCommDCBA(const char* definition, void* block);
bool GetCommState(PortHandles& handles, Handle handle, void* block);
// Refuses (kErrorInvalidParameter) a block the original refuses: data bits outside 5..8,
// parity above 4, stop bits above 2, 5 data bits with 2 stop bits, 6..8 with one and a half,
// or a speed this machine cannot set.
bool SetCommState(PortHandles& handles, Handle handle, const void* block);

// The translations the entries rest on, for tests and for the serial helper.
Dcb dcb_from_termios(const termios& t);
bool termios_from_dcb(const Dcb& dcb, termios& t);  // false for a block SetCommState refuses

}  // namespace tollmere
