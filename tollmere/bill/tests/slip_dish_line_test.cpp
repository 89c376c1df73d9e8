// A dish line's printed texts without a database: where the numbers stand, how a long name is
// cut or pushes them right, and what a dish missing from the dish table prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tollmere/bill/slip_dish_line.h"

namespace tollmere {
namespace {

LineSwitches numbers_and_name() {
    LineSwitches s{};
    s.num = s.price = s.amount = s.rowid = s.dishname = true;
    s.num_picture = s.price_picture = s.amount_picture = "0.00";
    return s;
}

DishLine chicken() {
    DishLine line;
    line.dish = Text(std::string("101"));
    line.quantity = Decimal(2);
    line.price = Decimal::from_units(125000);  // 12.50
    line.amount = Decimal(25);
    return line;
}

TEST(SlipDishLine, NumbersNamesAndCuts) {
    const DishNames names{Text(std::string("宫保鸡丁")), Text(std::string("Kung Pao")), Text(std::string("份"))};
    const std::string numbers = " 2.00  12.50   25.00";  // fields of 5, 7 and 8 bytes
    struct Case {
        const char* what;
        const DishNames* names;
        long width;
        bool two_rows, cut;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"the name just fits", &names, 30, false, false, {"1.宫保鸡丁" + numbers}},
        {"not in the dish table: its number", nullptr, 30, false, false, {"1.101     " + numbers}},
        {"one byte short, cut: the split character goes whole", &names, 29, false, true, {"1.宫保鸡 " + numbers}},
        {"one byte short, not cut: the numbers move right", &names, 29, false, false, {"1.宫保鸡丁" + numbers}},
        {"two rows: the numbers on their own", &names, 30, true, false, {"1.宫保鸡丁", "          " + numbers}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dish_line_texts(chicken(), 1, c.names, numbers_and_name(), c.width, c.two_rows, c.cut), c.texts)
            << c.what;
}

TEST(SlipDishLine, MarksVariantUnitEnglishAndNote) {
    LineSwitches s = numbers_and_name();
    s.num = s.price = s.amount = false;
    s.present = s.variant = s.unit = s.english = s.printmemo = true;
    const DishNames names{Text(std::string("宫保鸡丁")), Text(std::string("Kung Pao")), Text(std::string("份"))};
    DishLine line = chicken();
    line.present = Text(std::string("Y"));
    line.variant = Text(std::string("大"));
    line.memo = Text(std::string("少辣"));
    // The unit follows the variant, and the line is filled to its width.
    EXPECT_EQ(dish_line_texts(line, 3, &names, s, 24, false, false),
              (std::vector<std::string>{"3.(赠)宫保鸡丁(大) 份   ", "Kung Pao", "做法:少辣"}));
}

}  // namespace
}  // namespace tollmere
