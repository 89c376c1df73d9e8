/*
 * Translates the 28-byte settings block to and from a serial line's termios settings. GetCommState
 * and SetCommState first go through serial_line, which resolves the handle to an open serial port
 * and reads its current termios. GetCommState builds a block from them with dcb_from_termios,
 * while SetCommState checks the caller's block, lays it over those settings with termios_from_dcb
 * and writes them back. BuildCommDCBA touches no port and only fills the caller's block from a
 * definition.
 */
#include "tollmere/system/comm_state.h"

#include <cstring>

#include "tollmere/system/serial_line.h"

namespace tollmere {

namespace {

// Values of the two-bit DTR and RTS control fields: 1 enable, 2 handshake.
constexpr std::uint32_t kDtrEnable = 1;
constexpr std::uint32_t kRtsEnable = 1;
constexpr std::uint32_t kRtsHandshake = 2;

// memcpy moves exactly sizeof(Dcb), 28 bytes, in either direction and works at any alignment of
// the caller's record.
Dcb load(const void* block) {
    Dcb dcb;
    std::memcpy(&dcb, block, sizeof dcb);
    return dcb;
}

void store(const Dcb& dcb, void* block) { std::memcpy(block, &dcb, sizeof dcb); }

// Parity and stop-bit codes pass straight through the casts, just as dcb_from_termios stores the
// enum values as codes.
SerialLine line_of(const Dcb& dcb) {
    SerialLine line;
    line.baud = dcb.BaudRate;
    line.data_bits = dcb.ByteSize;
    line.parity = static_cast<Parity>(dcb.Parity);
    line.stop_bits = static_cast<StopBits>(dcb.StopBits);
    return line;
}

// Runs before any termios change, so a refused block leaves the line as it was. E.g. ByteSize 5
// with StopBits 2 is refused, 8 with StopBits 1 is refused, and 5 with 1 passes.
bool refused(const Dcb& dcb) {
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return true;
    if (dcb.Parity > 4 || dcb.StopBits > 2) return true;
    if (dcb.ByteSize == 5 && dcb.StopBits == 2) return true;
    if (dcb.ByteSize > 5 && dcb.StopBits == 1) return true;
    return !speed_code(dcb.BaudRate);
}

// The open serial line behind a handle, with its current settings in `t`; null (and the
// last error set) for a handle not given out, no block, or a port that is no serial line.
DevicePort* serial_line(PortHandles& handles, Handle handle, const void* block, termios& t) {
    DevicePort* port = handles.port(handle);
    if (port == nullptr || block == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // tcgetattr fails on a descriptor that is not a terminal, so both tests give
    // kErrorInvalidFunction.
    if (!port->is_serial_line() || tcgetattr(port->fd(), &t) != 0) {
        SetLastError(kErrorInvalidFunction);
        return nullptr;
    }
    return port;
}

}  // namespace

// Value-initialisation leaves the EOF, error and event characters and the reserved words at zero,
// since termios has nothing for them.
Dcb dcb_from_termios(const termios& t) {
    Dcb dcb{};
    dcb.DCBlength = sizeof(Dcb);
    dcb.BaudRate = speed_rate(cfgetospeed(&t));
    const bool rts_cts = (t.c_cflag & CRTSCTS) != 0;
    // Binary and DTR enable are always reported; RTS reads as handshake under CRTSCTS, else
    // enable. E.g. with CRTSCTS the flags come to 1 | 1<<4 | 2<<12 | kOutxCtsFlow = 0x2015.
    dcb.flags = dcb_flag::kBinary | (kDtrEnable << dcb_flag::kDtrControlShift) |
                ((rts_cts ? kRtsHandshake : kRtsEnable) << dcb_flag::kRtsControlShift);
    if (t.c_iflag & INPCK) dcb.flags |= dcb_flag::kParity;
    if (rts_cts) dcb.flags |= dcb_flag::kOutxCtsFlow;
    if (t.c_iflag & IXON) dcb.flags |= dcb_flag::kOutX;
    if (t.c_iflag & IXOFF) dcb.flags |= dcb_flag::kInX;
    // Fixed numbers, since termios keeps no XON/XOFF thresholds to read.
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    switch (t.c_cflag & CSIZE) {
        case CS5: dcb.ByteSize = 5; break;
        case CS6: dcb.ByteSize = 6; break;
        case CS7: dcb.ByteSize = 7; break;
        // CS8 and any unexpected size value both read as 8 data bits.
        default: dcb.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB)) {
        dcb.Parity = static_cast<std::uint8_t>(Parity::kNone);
    } else if (t.c_cflag & CMSPAR) {
        dcb.Parity = static_cast<std::uint8_t>((t.c_cflag & PARODD) ? Parity::kMark : Parity::kSpace);
    } else {
        dcb.Parity = static_cast<std::uint8_t>((t.c_cflag & PARODD) ? Parity::kOdd : Parity::kEven);
    }
    if (t.c_cflag & CSTOPB) {
        // With 5 data bits CSTOPB gives one and a half stop bits, which is why five data bits with
        // two stop bits is refused.
        dcb.StopBits = static_cast<std::uint8_t>(dcb.ByteSize == 5 ? StopBits::kOneAndHalf : StopBits::kTwo);
    } else {
        dcb.StopBits = static_cast<std::uint8_t>(StopBits::kOne);
    }
    dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
    dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return dcb;
}

bool termios_from_dcb(const Dcb& dcb, termios& t) {
    if (refused(dcb)) return false;
    // Works on a copy and assigns back only at the end, so on any false return `t` is untouched.
    termios next = t;
    if (!apply_serial_line(line_of(dcb), next)) return false;
    const std::uint32_t rts = (dcb.flags >> dcb_flag::kRtsControlShift) & 3u;
    // termios has a single flag for both directions, so CTS output flow or RTS handshake turns it
    // on; DSR flow and DTR handshake change nothing.
    if ((dcb.flags & dcb_flag::kOutxCtsFlow) || rts == kRtsHandshake) {
        next.c_cflag |= CRTSCTS;
    } else {
        next.c_cflag &= ~CRTSCTS;
    }
    // Cleared first so the block alone decides these three, not whatever the port had before.
    next.c_iflag &= ~(IXON | IXOFF | INPCK);
    if (dcb.flags & dcb_flag::kOutX) next.c_iflag |= IXON;
    if (dcb.flags & dcb_flag::kInX) next.c_iflag |= IXOFF;
    if (dcb.flags & dcb_flag::kParity) next.c_iflag |= INPCK;
    // A zero character keeps the port's current start or stop character; a block from
    // BuildCommDCBA sets 0x11 and 0x13.
    if (dcb.XonChar != 0) next.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    if (dcb.XoffChar != 0) next.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    make_raw(next);
    t = next;
    return true;
}

bool BuildCommDCBA(const char* definition, void* block) {
    if (definition == nullptr || block == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::string text = definition;
    // A definition may name its port first ("COM1: 9600,n,8,1"); the block has no port.
    const auto colon = text.find(':');
    // Everything up to and including the first colon is dropped: "COM1: 9600,n,8,1" is parsed as "
    // 9600,n,8,1".
    if (colon != std::string::npos) text = text.substr(colon + 1);
    const auto line = parse_serial_line(text);
    if (!line) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // Starts from the caller's block, so each field the definition leaves out keeps its value.
    Dcb dcb = load(block);
    if (line->baud) dcb.BaudRate = *line->baud;
    if (line->data_bits) dcb.ByteSize = static_cast<std::uint8_t>(*line->data_bits);
    if (line->parity) dcb.Parity = static_cast<std::uint8_t>(*line->parity);
    if (line->stop_bits) dcb.StopBits = static_cast<std::uint8_t>(*line->stop_bits);
    // A definition without a handshake letter means no flow control, lines held up.
    const std::uint32_t kept_mask = dcb_flag::kDsrSensitivity | dcb_flag::kTxContinueOnXoff |
                                    dcb_flag::kErrorChar | dcb_flag::kNull | dcb_flag::kAbortOnError;
    // Only the five bits of kept_mask survive; CTS/DSR output flow, XON/XOFF and the handshake
    // modes are cleared, and DTR and RTS are set to enable.
    dcb.flags = (dcb.flags & kept_mask) | dcb_flag::kBinary |
                (kDtrEnable << dcb_flag::kDtrControlShift) | (kRtsEnable << dcb_flag::kRtsControlShift);
    // kParity follows the resulting parity, which comes from the block itself when the definition
    // named none.
    if (dcb.Parity != static_cast<std::uint8_t>(Parity::kNone)) dcb.flags |= dcb_flag::kParity;
    // The usual DC1 and DC3 characters, set although XON/XOFF flow is off.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    store(dcb, block);
    return true;
}

bool GetCommState(PortHandles& handles, Handle handle, void* block) {
    termios t{};
    // The block is written only after the port's settings were read, so on failure it keeps its
    // contents.
    if (serial_line(handles, handle, block, t) == nullptr) return false;
    store(dcb_from_termios(t), block);
    return true;
}

bool SetCommState(PortHandles& handles, Handle handle, const void* block) {
    termios t{};
    DevicePort* port = serial_line(handles, handle, block, t);
    if (port == nullptr) return false;
    // A refused block gives kErrorInvalidParameter and the port is not touched; a failing
    // tcsetattr gives kErrorGenFailure.
    if (!termios_from_dcb(load(block), t)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // TCSANOW applies the settings at once, without waiting for queued output to drain.
    if (tcsetattr(port->fd(), TCSANOW, &t) != 0) {
        SetLastError(kErrorGenFailure);
        return false;
    }
    return true;
}

}  // namespace tollmere
