// The dish block of a bill slip: the dish-line query over a dynamic cursor and the names'
// lookups (read_dish_block), then, apart from any query, each fetched row one or more slip
// lines (or one series line in series-only mode), series subtotals (dish_block_texts), and a
// rule under the last row. The names are looked up for the whole block at once, and the
// per-line switches read once per slip, so the cost of a slip grows with its lines but its
// queries do not.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tollmere/base/format.h"
#include "tollmere/base/text.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/dish_line_query.h"
#include "tollmere/bill/slip_dish_line.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/database/cursor.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

std::string picture(const Text& decimals) {
    const long places = decimals.is_null() ? 2 : to_long(decimals.value());
    return places == 0 ? "0" : places == 1 ? "0.0" : "0.00";
}

LineSwitches read_switches(BillReads& reads, SlipSettings& settings) {
    LineSwitches switches;
    switches.num = switched_on(reads.parameter("bp_num", "1"));
    switches.num_picture = picture(reads.parameter("bp_num_dec", "2"));
    switches.price = switched_on(reads.parameter("bp_price", "1"));
    switches.price_picture = picture(reads.parameter("bp_price_dec", "2"));
    switches.amount = switched_on(reads.parameter("bp_amount", "1"));
    switches.amount_picture = picture(settings.amount_decimals(reads));
    switches.disdetail = settings.discount_detail(reads);
    switches.rowid = switched_on(reads.parameter("bp_rowid", "1"));
    switches.present = settings.present(reads);
    switches.special = settings.special(reads);
    switches.dishname = switched_on(reads.parameter("bp_dishname", "1"));
    switches.variant = switched_on(reads.parameter("bp_spec", "0"));
    switches.unit = switched_on(reads.parameter("bp_unit", "0"));
    switches.english = switched_on(reads.parameter("bp_english", "0"));
    switches.printmemo = switched_on(reads.parameter("bp_printmemo", "0"));
    return switches;
}

// Runs a lookup keyed by a set of numbers, a few hundred keys per statement; each row gives
// the key and the values.
void lookup(BillReads& reads, const std::string& head, const std::set<std::string>& keys,
            const std::function<void(const std::vector<Value>&)>& take) {
    constexpr std::size_t kChunk = 400;
    std::vector<Value> params;
    auto run = [&] {
        if (params.empty()) return;
        std::string marks;
        for (std::size_t i = 0; i < params.size(); ++i) marks += i ? ",?" : "?";
        std::vector<std::vector<Value>> rows;
        if (reads.query(head + " in (" + marks + ")", params, rows).ok())
            for (const auto& row : rows) take(row);
        params.clear();
    };
    for (const std::string& key : keys) {
        params.emplace_back(key);
        if (params.size() == kChunk) run();
    }
    run();
}

std::map<std::string, DishNames> read_dish_names(BillReads& reads, const std::vector<DishLine>& lines) {
    std::set<std::string> keys;
    for (const DishLine& line : lines)
        if (!line.dish.is_null()) keys.insert(line.dish.value());
    std::map<std::string, DishNames> names;
    lookup(reads,
           "Select b.ch_dishno , b.vch_dishname , IsNull ( b.vch_english , '' ) , a.vch_unitname from mesk_bt_dish b "
           "left outer join mesk_bt_dish_unit a on a.ch_unitno = b.ch_unitno where b.ch_dishno",
           keys, [&](const std::vector<Value>& row) {
               if (row.size() < 4 || row[0].is_null()) return;
               names[row[0].as_text().value()] = DishNames{row[1].as_text(), row[2].as_text(), row[3].as_text()};
           });
    return names;
}

std::map<std::string, Text> read_series_names(BillReads& reads, const std::vector<DishLine>& lines) {
    std::set<std::string> keys;
    for (const DishLine& line : lines)
        if (!line.series.is_null()) keys.insert(line.series.value());
    std::map<std::string, Text> names;
    lookup(reads, "Select ch_seriesno , vch_seriesname from mesk_bt_dish_series where ch_seriesno", keys,
           [&](const std::vector<Value>& row) {
               if (row.size() < 2 || row[0].is_null()) return;
               names[row[0].as_text().value()] = row[1].as_text();
           });
    return names;
}

// A name that is not found, or NULL, is printed as its number.
std::string name_or_number(const std::map<std::string, Text>& names, const Text& number) {
    if (number.is_null()) return {};
    auto it = names.find(number.value());
    if (it == names.end() || it->second.is_null()) return number.value();
    return it->second.value();
}

bool not_blank(const Text& text) { return !text.is_null() && !trim(text.value()).empty(); }

// A number right-aligned in a field of `width` bytes; NULL leaves the field blank.
std::string field(const Nullable<Decimal>& value, const std::string& picture, long width, const char* suffix = "") {
    const std::string text = value.is_null() ? std::string() : format_number(value.value(), picture) + suffix;
    return blanks(width - len(text)) + text;
}

// The rows of the dish-line query, in its order.
std::vector<DishLine> fetch_dish_lines(BillReads& reads, SlipSettings& settings, int ai_type, const Text& as_payno,
                                       const Text& as_billno, const Text& as_tableno) {
    Globals& g = reads.g;
    const std::string sql =
        f_ord_get_bill_sql(reads, settings, as_billno, as_tableno, Text(std::string(slip_scope(ai_type))),
                           is_pre_bill(ai_type) ? Text(std::string()) : as_payno);
    g.sqlsa.prepare(reads.sqlca, sql);  // keeps the text only: the cursor's open reads it
    Cursor cursor(reads.sqlca, g.sqlsa);
    std::vector<DishLine> lines;
    DishLine line;
    reads.for_each_row(cursor, {},
                       {line.series, line.dish, line.variant, line.quantity, line.price, line.amount, line.present,
                        line.special, line.discount, line.memo, line.flow},
                       [&] { lines.push_back(line); });
    return lines;
}

// Everything the dish block prints, read in the order the slip has always read it: the
// switches of the block, the lines, the series' names, then what the kind of block needs.
// False when the query gives no line (the block then prints nothing, not even its rule).
bool read_dish_block(BillReads& reads, SlipSettings& settings, int ai_type, const Text& as_payno,
                     const Text& as_billno, const Text& as_tableno, DishBlock& block) {
    block.series_only = settings.series_only(reads);
    block.cut = switched_on(reads.parameter("bp_overstep_cut", "0"));
    block.group = switched_on(reads.parameter("bp_group", "1"));
    block.two_rows = is_exactly(reads.parameter("bp_detailrows", "1"), "2");
    block.lines = fetch_dish_lines(reads, settings, ai_type, as_payno, as_billno, as_tableno);
    if (block.lines.empty()) return false;
    block.series_names = read_series_names(reads, block.lines);
    block.amount_picture = picture(settings.amount_decimals(reads));
    if (block.series_only) return true;
    block.switches = read_switches(reads, settings);
    block.dish_names = read_dish_names(reads, block.lines);
    return true;
}

// A series-only line: its number, the series' name and the amount at the right end.
std::string series_line(const DishBlock& block, const DishLine& line, long number, long width) {
    const std::string amount =
        line.amount.is_null() ? std::string() : format_number(*line.amount, block.amount_picture);
    const long room = width - len(amount);
    const std::string text = number_text(number) + name_or_number(block.series_names, line.series);
    if (len(text) > room) return (block.cut ? cut_to(text, room) : text) + amount;
    return text + blanks(room - len(text)) + amount;
}

// A series' subtotal, right aligned.
std::string subtotal_line(const DishBlock& block, const Text& series, const Decimal& total, long width) {
    const std::string text = name_or_number(block.series_names, series) + "----" + format_number(total, "0.00");
    return blanks(width - len(text)) + text;
}

}  // namespace

std::vector<std::string> dish_line_texts(const DishLine& line, long number, const DishNames* names,
                                         const LineSwitches& switches, long width, bool two_rows, bool cut) {
    std::string numbers;
    if (switches.num) numbers += field(line.quantity, switches.num_picture, kQuantityWidth);
    if (switches.price) numbers += field(line.price, switches.price_picture, kPriceWidth);
    if (switches.amount) numbers += field(line.amount, switches.amount_picture, kAmountWidth);
    if (switches.disdetail) {
        const Nullable<Decimal> percent =
            line.discount.is_null() ? Nullable<Decimal>() : Nullable<Decimal>(Decimal(static_cast<long long>(*line.discount)));
        numbers += field(percent, "0", kDiscountWidth, "%");
    }

    std::string text;
    if (switches.rowid) text += number_text(number) + ".";
    if (is_exactly(line.present, "Y") && switches.present) text += "(赠)";
    if (is_exactly(line.special, "Y") && switches.special) text += "(特)";
    // A name that is not found, or NULL, is printed as its number.
    if (switches.dishname && !line.dish.is_null())
        text += names && !names->name.is_null() ? names->name.value() : line.dish.value();
    const std::string variant = not_blank(line.variant) && switches.variant ? "(" + line.variant.value() + ")" : std::string();
    const std::string unit = switches.unit && names && !names->unit.is_null() ? " " + names->unit.value() : "";

    std::vector<std::string> texts;
    if (two_rows) {
        texts.push_back(text + variant + unit);
        texts.push_back(blanks(width - len(numbers)) + numbers);
    } else {
        const long room = width - len(numbers) - len(variant) - len(unit);
        if (len(text) > room && cut)
            texts.push_back(cut_to(text, room) + variant + unit + numbers);
        else
            texts.push_back(text + variant + unit + blanks(room - len(text)) + numbers);
    }
    if (switches.english && names && not_blank(names->english)) texts.push_back(names->english.value());
    if (switches.printmemo && not_blank(line.memo)) texts.push_back("做法:" + line.memo.value());
    return texts;
}

std::vector<std::string> dish_block_texts(const DishBlock& block, long width) {
    std::vector<std::string> texts;
    long line_number = 0;
    if (block.series_only) {
        for (const DishLine& line : block.lines) texts.push_back(series_line(block, line, ++line_number, width));
        return texts;
    }
    const Text none = Text(std::string());
    Text series = none;
    Decimal series_total;
    for (const DishLine& line : block.lines) {
        if (block.group) {
            if (differs(line.series, series) && differs(series, none)) {
                texts.push_back(subtotal_line(block, series, series_total, width));
                series_total = Decimal();
                series = line.series;
            } else if (is_exactly(series, "")) {
                series = line.series;
            }
        }
        const auto found = line.dish.is_null() ? block.dish_names.end() : block.dish_names.find(line.dish.value());
        const DishNames* names = found == block.dish_names.end() ? nullptr : &found->second;
        if (!line.quantity.is_null() && !line.price.is_null()) series_total += *line.quantity * *line.price;
        for (std::string& text :
             dish_line_texts(line, ++line_number, names, block.switches, width, block.two_rows, block.cut))
            if (!text.empty()) texts.push_back(std::move(text));
    }
    if (block.group && differs(series, none)) texts.push_back(subtotal_line(block, series, series_total, width));
    return texts;
}

Outcome<> compose_dishes(Globals& g, SlipRows& rows, int ai_type, const Text& as_payno, const Text& as_billno,
                         const Text& as_tableno) {
    BillReads reads(g);
    DishBlock block;
    if (read_dish_block(reads, rows.settings, ai_type, as_payno, as_billno, as_tableno, block)) {
        for (const std::string& text : dish_block_texts(block, g.var().gi_prt_len)) rows.add(Text(text));
        rows.rule_below_last();
    }
    return reads.outcome("读取点菜明细失败!");
}

}  // namespace tollmere
