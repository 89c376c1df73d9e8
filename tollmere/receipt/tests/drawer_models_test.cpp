// Drawer models by opener, and drawer commands turned into numbers and bytes.
#include <gtest/gtest.h>

#include "tollmere/receipt/drawer_models.h"

namespace tollmere {
namespace {

// Each model name is looked up with both openers. Only the drawer driver file and the Sangda model
// differ between them: Full gives Program or Sangda, and Last gives None. COM1, LPT2 and even COMX
// all count as Port. A leading blank, NONE, an empty name and null all give None.
TEST(DrawerAction, ModelsByOpener) {
    struct Case {
        Text model;
        DrawerKind full;
        DrawerKind last;
        std::int16_t code;
    };
    using K = DrawerKind;
    // Codes 1 to 4 belong to four exact motherboard names. The longer Hisense name that lists six
    // models is not matched, so it gives None and code 0.
    const Case cases[] = {
        {"海信370", K::Motherboard, K::Motherboard, 1},
        {"海信9575", K::Motherboard, K::Motherboard, 2},
        {"海信460/560", K::Motherboard, K::Motherboard, 3},
        {"海信563/760", K::Motherboard, K::Motherboard, 4},
        {"海信563/564/760/761/85610/6921", K::None, K::None, 0},
        {"钱箱驱动文件", K::Program, K::None, 0},
        {"桑达CR3001/CR3001A", K::Sangda, K::None, 0},
        {"COM1", K::Port, K::Port, 0},
        {"LPT2", K::Port, K::Port, 0},
        {"COMX", K::Port, K::Port, 0},
        {" COM1", K::None, K::None, 0},
        {"NONE", K::None, K::None, 0},
        {"", K::None, K::None, 0},
        {std::nullopt, K::None, K::None, 0},
    };
    for (const auto& c : cases) {
        const auto full = drawer_action(DrawerOpener::Full, c.model);
        const auto last = drawer_action(DrawerOpener::Last, c.model);
        EXPECT_EQ(full.kind, c.full) << c.model.value_or("NULL");
        EXPECT_EQ(last.kind, c.last) << c.model.value_or("NULL");
        // The code is checked only on motherboard rows; other kinds are not asked for one.
        if (c.full == K::Motherboard) {
            EXPECT_EQ(full.code, c.code);
            EXPECT_EQ(last.code, c.code);
        }
    }
}

// Each comma-separated field becomes one int16 and then one byte. A trailing comma adds a 0 field,
// "a" gives 0, an empty command gives a single 0, and "7x" gives 0 rather than 7. A byte keeps the
// low 8 bits: 300 is 0x12C, so it gives 0x2C, and -1 gives 0xFF.
TEST(DrawerCommand, NumbersAndBytes) {
    struct Case {
        std::string command;
        std::vector<std::int16_t> numbers;
        std::string bytes;
    };
    const Case cases[] = {
        {"27,112,0,128,128", {27, 112, 0, 128, 128}, std::string("\x1b\x70\x00\x80\x80", 5)},
        {"27,112,0,128,128,", {27, 112, 0, 128, 128, 0}, std::string("\x1b\x70\x00\x80\x80\x00", 6)},
        {"27,a,300,-1", {27, 0, 300, -1}, std::string("\x1b\x00\x2c\xff", 4)},
        {"", {0}, std::string(1, '\0')},
        {",,", {0, 0, 0}, std::string(3, '\0')},
        {"7x", {0}, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawer_command_numbers(c.command), c.numbers) << c.command;
        EXPECT_EQ(drawer_command_bytes(c.command), c.bytes) << c.command;
    }
}

// Only the first four numbers count, and missing ones give 0. For "27,112,0,128,128", port 27
// comes from the first, t1 0 from the third and t2 128 from the fourth. For ten numbers the fifth
// onward are ignored.
TEST(DrawerCommand, SangdaTakesThirdFourthAndFirstOfAtMostFour) {
    struct Case {
        std::string command;
        std::int32_t t1, t2, port;
    };
    const Case cases[] = {
        {"632,633,500,500", 500, 500, 632},
        {"632", 0, 0, 632},
        {"27,112,0,128,128", 0, 128, 27},
        {"1,2,3,4,5,6,7,8,9,10", 3, 4, 1},
    };
    for (const auto& c : cases) {
        const auto a = sangda_arguments(c.command);
        EXPECT_EQ(a.t1, c.t1) << c.command;
        EXPECT_EQ(a.t2, c.t2) << c.command;
        EXPECT_EQ(a.port, c.port) << c.command;
    }
}

}  // namespace
}  // namespace tollmere
