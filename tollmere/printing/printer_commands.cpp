#include "tollmere/printing/printer_commands.h"

namespace tollmere {
namespace {

constexpr unsigned char kEsc = 0x1b, kFs = 0x1c, kGs = 0x1d;

struct Command {
    unsigned char lead;
    unsigned char code;
    int parameters;
};

// The commands of the receipt-printer command sets, with the bytes each one takes after its
// code. A code not listed is taken to have none.
constexpr Command kCommands[] = {
    {kEsc, '!', 1}, {kEsc, 'd', 1}, {kEsc, 't', 1}, {kEsc, 'a', 1}, {kEsc, 'E', 1}, {kEsc, 'J', 1},
    {kEsc, '3', 1}, {kEsc, 'M', 1}, {kEsc, '-', 1}, {kEsc, 'G', 1}, {kEsc, 'p', 3}, {kEsc, 'c', 2},
    {kFs, '!', 1},  {kFs, 'W', 1},  {kFs, 'p', 2},  {kGs, '!', 1},  {kGs, 'B', 1},  {kGs, 'V', 1},
    {kGs, 'L', 2},  {kGs, 'W', 2},  {kGs, 'h', 1},  {kGs, 'w', 1},
};

int parameters_of(unsigned char lead, unsigned char code) {
    for (const Command& c : kCommands)
        if (c.lead == lead && c.code == code) return c.parameters;
    return 0;
}

}  // namespace

std::string without_printer_commands(const std::string& gbk_line) {
    std::string out;
    const std::size_t n = gbk_line.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(gbk_line[i]);
        if (b >= 0x80 && i + 1 < n) {  // a double-byte character: its trail byte is never a command
            out += gbk_line.substr(i, 2);
            ++i;
        } else if (b == kEsc || b == kFs || b == kGs) {
            if (i + 1 >= n) break;
            const auto code = static_cast<unsigned char>(gbk_line[i + 1]);
            int skip = 1 + parameters_of(b, code);
            // GS V 65 and GS V 66 (cut after feeding) take the feed as one more byte.
            if (b == kGs && code == 'V' && i + 2 < n) {
                const auto m = static_cast<unsigned char>(gbk_line[i + 2]);
                if (m == 65 || m == 66) ++skip;
            }
            i += skip;
        } else if (b == '\t') {
            out += ' ';
        } else if (b >= 0x20 && b != 0x7f) {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace tollmere
