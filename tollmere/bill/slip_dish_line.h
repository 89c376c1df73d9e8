// The dish lines of a bill slip as printed text, apart from the query that fetched them: for
// one line, the line number, the gift and special marks, the name, variant and unit, the number
// fields right aligned after them (or on a second text), the English name and the preparation
// note; for the block, its lines with the series' subtotals, or one line per series. Pure: the
// same lines, names and switches give the same texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

// A fetched row of the dish-line query.
struct DishLine {
    Text series, dish, variant;
    Nullable<Decimal> quantity, price, amount;
    Text present, special;
    Nullable<std::int64_t> discount;
    Text memo;
    Nullable<std::int64_t> flow;
};

// A dish's names as the dish table holds them.
struct DishNames {
    Text name, english, unit;
};

// The switches of the dish lines, read once per slip.
struct LineSwitches {
    bool num, price, amount, disdetail, rowid, present, special, dishname, variant, unit, english, printmemo;
    std::string num_picture, price_picture, amount_picture;
};

// The widths in bytes of a dish line's number fields.
inline constexpr long kQuantityWidth = 5;
inline constexpr long kPriceWidth = 7;
inline constexpr long kAmountWidth = 8;
inline constexpr long kDiscountWidth = 5;  // the percent sign included

// The texts of line `number` on a line of `width` bytes; `names` is null when the dish is not
// in the dish table (its number is printed then). With `two_rows` the numbers take a text of
// their own; else a name too long for its room is cut at whole characters when `cut`, and
// pushes the numbers right when not. Empty texts are left for the caller to drop.
std::vector<std::string> dish_line_texts(const DishLine& line, long number, const DishNames* names,
                                         const LineSwitches& switches, long width, bool two_rows, bool cut);

// The dish block of a slip as read: its lines in the query's order, the names of their series
// and dishes (a name not found, or NULL, prints as its number), and the switches that shape it.
struct DishBlock {
    std::vector<DishLine> lines;
    std::map<std::string, Text> series_names;     // by series number
    std::map<std::string, DishNames> dish_names;  // by dish number; not read in series-only mode
    bool series_only = false;                     // one line per series: number, name, amount
    bool group = false;                           // a subtotal under each series' lines
    bool two_rows = false, cut = false;           // as dish_line_texts takes them
    std::string amount_picture;                   // of a series-only line's amount
    LineSwitches switches{};
};

// The block's texts in order on a line of `width` bytes, empty texts of a dish line dropped;
// the caller adds each as a slip row and rules the last.
std::vector<std::string> dish_block_texts(const DishBlock& block, long width);

}  // namespace tollmere
