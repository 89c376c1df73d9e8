// A dish line's printed texts without a database: where the numbers stand, how a long name is
// cut or pushes them right, and what a dish missing from the dish table prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tollmere/bill/slip_dish_line.h"

namespace tollmere {
namespace {

// Turns on the quantity, price, amount, row number and name columns, each number formatted as
// "0.00"; the other tests start from this.
LineSwitches numbers_and_name() {
    LineSwitches s{};
    s.num = s.price = s.amount = s.rowid = s.dishname = true;
    s.num_picture = s.price_picture = s.amount_picture = "0.00";
    return s;
}

// from_units(125000) is 12.50, so one unit is a ten-thousandth. Two at 12.50 make the amount of
// 25.
DishLine chicken() {
    DishLine line;
    line.dish = Text(std::string("101"));
    line.quantity = Decimal(2);
    line.price = Decimal::from_units(125000);  // 12.50
    line.amount = Decimal(25);
    return line;
}

// The name, the English name and the unit. Each character of 宫保鸡丁 takes two bytes, so "1." + 8 +
// 20 bytes of numbers is exactly 30. At 29, cutting drops 丁 whole and pads one blank (2 + 6 + 1 +
// 20). Without the cut, the line stays 30 bytes long. Dish 101 with no names prints its number
// padded to the 8-byte name field.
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
    // Every case prints row number 1.
    for (const Case& c : cases)
        EXPECT_EQ(dish_line_texts(chicken(), 1, c.names, numbers_and_name(), c.width, c.two_rows, c.cut), c.texts)
            << c.what;
}

// The numbers are off. For width 24: "3." 2, "(赠)" 4, name 8 and "(大)" 4 make 18; " 份" makes 21,
// and three blanks fill the line to 24. The English name and "做法:" with the memo each take a row
// of their own.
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

// A block of three lines in two series, the second series unnamed, the first line's dish named.
DishBlock two_series() {
    DishBlock block;
    // Three lines: two in series 10, one in series 20.
    for (const char* series : {"10", "10", "20"}) {
        DishLine line = chicken();
        line.series = Text(std::string(series));
        block.lines.push_back(line);
    }
    // Dish 102 has no names, so it prints as its number.
    block.lines[2].dish = Text(std::string("102"));
    // Series 20 gets no name, so its subtotal shows "20".
    block.series_names[std::string("10")] = Text(std::string("热菜"));
    // Only the Chinese name is set; the English name and unit are empty.
    block.dish_names[std::string("101")] = DishNames{Text(std::string("鸡丁")), Text(), Text()};
    block.switches = numbers_and_name();
    block.amount_picture = "0.00";
    return block;
}

// At width 28 the name field is 28 - 2 - 20 = 6 bytes. A subtotal is padded on the left to 28, as
// 15 blanks, 热菜, four dashes and 50.00 (two lines of 25). With series_only, each line shows its
// row number, series name or number, and amount. At width 8, cutting drops 菜 whole ("1热25.00");
// without the cut the line grows to 10 bytes.
TEST(SlipDishBlock, SubtotalsUnderEachSeriesOrOneLinePerSeries) {
    const std::string numbers = " 2.00  12.50   25.00";
    struct Case {
        const char* what;
        bool series_only, group, cut;
        long width;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"lines only", false, false, false, 28, {"1.鸡丁  " + numbers, "2.鸡丁  " + numbers, "3.102   " + numbers}},
        {"a subtotal after each series; an unnamed one by its number",
         false,
         true,
         false,
         28,
         {"1.鸡丁  " + numbers, "2.鸡丁  " + numbers, "               热菜----50.00", "3.102   " + numbers,
          "                 20----25.00"}},
        {"series only: number, name, amount", true, false, false, 12, {"1热菜  25.00", "2热菜  25.00", "320    25.00"}},
        {"series only, too long and cut at a whole character", true, false, true, 8,
         {"1热25.00", "2热25.00", "32025.00"}},
        {"series only, too long and not cut: the amount moves right", true, false, false, 8,
         {"1热菜25.00", "2热菜25.00", "32025.00"}},
    };
    // Each case starts from a fresh block, so no flag leaks into the next.
    for (const Case& c : cases) {
        DishBlock block = two_series();
        block.series_only = c.series_only;
        block.group = c.group;
        block.cut = c.cut;
        EXPECT_EQ(dish_block_texts(block, c.width), c.texts) << c.what;
    }
}

}  // namespace
}  // namespace tollmere
