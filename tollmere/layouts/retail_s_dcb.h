// retail_s_dcb, the serial-port settings record the port set-up fills and applies. Its flag
// bits are 32-bit fields of their own, so it does not have the settings block's layout: only
// its byte image's first 28 bytes (dcblength .. fdtrcontrol) are the block the settings entries
// read and write, and bytesize, parity and stopbits lie beyond it. The bindings pass the record
// as that byte image and read it back field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tollmere {

struct retail_s_dcb {
    std::uint32_t dcblength = 0;
    std::uint32_t baudrate = 0;
    std::uint32_t fbinary = 0;
    std::uint32_t fparity = 0;
    std::uint32_t foutxctsflow = 0;
    std::uint32_t foutxdsrflow = 0;
    std::uint32_t fdtrcontrol = 0;
    std::uint32_t fdsrsensitivity = 0;
    std::uint32_t ftxcontinueonxoff = 0;
    std::uint32_t foutx = 0;
    std::uint32_t finx = 0;
    std::uint32_t ferrorchar = 0;
    std::uint32_t fnull = 0;
    std::uint32_t frtscontrol = 0;
    std::uint32_t fabortonerror = 0;
    std::uint32_t fdummy2 = 0;
    std::uint16_t wreserved = 0;
    std::uint16_t xonlim = 0;
    std::uint16_t xofflim = 0;
    std::int16_t bytesize = 0;
    std::int16_t parity = 0;
    std::int16_t stopbits = 0;
    char xonchar = 0;
    char xoffchar = 0;
    char errorchar = 0;
    char eofchar = 0;
    char evtchar = 0;
    std::uint16_t wreserved1 = 0;

    // Fields in declaration order at their widths, no gaps, little-endian: 83 bytes.
    static constexpr std::size_t kImageSize = 16 * 4 + 3 * 2 + 3 * 2 + 5 + 2;
    using Image = std::array<std::uint8_t, kImageSize>;
    Image image() const;
    void read_image(const Image& image);
};

}  // namespace tollmere
