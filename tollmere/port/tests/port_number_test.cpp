// The serial helper's port number of a port name: one digit after "COM", nothing else.
#include <gtest/gtest.h>

#include "tollmere/port/port_number.h"

namespace tollmere {
namespace {

TEST(PortNumber, OnlyComAndOneDigitCount) {
    const struct {
        const char* name;
        std::int16_t number;
    } cases[] = {
        {"COM1", 1}, {"com3", 3}, {"COM9", 9},
        // The last character alone would give 0 and 1 here, and COM11 would reach COM1.
        {"COM10", 0}, {"COM11", 0}, {"COM0", 0},
        {"COMA", 0}, {"COM", 0}, {"LPT1", 0}, {"NONE", 0}, {"", 0}, {" COM2", 0}, {"COM2 ", 0}, {"XCOM2", 0},
    };
    for (const auto& k : cases) EXPECT_EQ(com_port_number(k.name), k.number) << '"' << k.name << '"';
}

}  // namespace
}  // namespace tollmere
