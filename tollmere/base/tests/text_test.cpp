// Byte-exact text functions, NULL rules, money arithmetic and the GBK edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/base/failure.h"
#include "tollmere/base/format.h"
#include "tollmere/base/nullable.h"
#include "tollmere/base/text.h"

namespace tollmere {
namespace {

// Each TextCase is one named check. got is computed when the array is built, so every call runs
// before any comparison, and name labels the row that fails.
struct TextCase {
    const char* name;
    std::string got;
    std::string want;
};

TEST(TextFunctions, ByteWiseResults) {
    // Every expectation built from zh depends on the source literal being compiled to GBK bytes.
    // The "literal is GBK" case below checks exactly that.
    const std::string zh = "中文";
    // 0x81 is a lead byte, so a walk steps over 81 61 as one character and reaches the final "a"
    // as a character of its own.
    const std::string trail_letter = "\x81\x61" "a";  // a double-byte character whose trail byte is "a"
    // "left bytes" cuts through a character and keeps its lone lead byte, which left_whole would
    // not. "char_of" keeps only the low eight bits, so 256 + 65 gives "A". "number_text decimal"
    // shows that units are ten-thousandths: 125000 units print as 12.5.
    const TextCase cases[] = {
        {"blanks 3", blanks(3), "   "},
        {"blanks 0", blanks(0), ""},
        {"blanks -2", blanks(-2), ""},
        {"fill", fill('*', 4), "****"},
        {"trim both ends", trim("  a b  "), "a b"},
        {"trim keeps tabs", trim("\ta "), "\ta"},
        {"trim all blanks", trim("   "), ""},
        {"left_trim", left_trim("  ab "), "ab "},
        {"right_trim", right_trim("  ab "), "  ab"},
        {"upper ascii", upper("abC1z"), "ABC1Z"},
        {"lower ascii", lower("ABc1Z"), "abc1z"},
        {"upper skips trail byte", upper(trail_letter), "\x81\x61" "A"},
        {"lower keeps chinese", lower("A" + zh), "a" + zh},
        // 0x80 ("€") and 0xFF stand alone: the letter after them is a letter.
        {"upper after euro", upper("\x80" "ab"), "\x80" "AB"},
        {"lower after 0xFF", lower("\xFF" "AB"), "\xFF" "ab"},
        {"left_whole keeps euro", left_whole("5\x80" "\xD6\xD0", 3), "5\x80"},
        {"left bytes", left("ab" + zh, 3), "ab\xD6"},
        {"left past end", left("ab", 5), "ab"},
        {"left 0", left("ab", 0), ""},
        {"right bytes", right("ab" + zh, 2), "\xCE\xC4"},
        {"right past end", right("ab", 9), "ab"},
        {"mid", mid("abcdef", 2, 3), "bcd"},
        {"mid to end", mid("abcdef", 4), "def"},
        {"mid past end", mid("abc", 4, 1), ""},
        {"mid start 0", mid("abc", 0, 2), ""},
        {"char_of", char_of(0xD6) + char_of(256 + 65), "\xD6" "A"},
        {"number_text long", number_text(-42LL), "-42"},
        {"number_text decimal", number_text(Decimal::from_units(125000)), "12.5"},
        {"literal is GBK", zh, "\xD6\xD0\xCE\xC4"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

    // Positions are 1-based: the first "c" is at byte index 2, so pos gives 3.
    EXPECT_EQ(pos("abcabc", "c"), 3);
    // Starting at 4 searches from index 3; the next "c" is at index 5, which gives 6.
    EXPECT_EQ(pos("abcabc", "c", 4), 6);
    EXPECT_EQ(pos("abc", "x"), 0);
    // An empty marker is never found, so pos gives 0 rather than the start position.
    EXPECT_EQ(pos("abc", ""), 0);
    // A marker is found only where a character begins: 皛 is B0 7E, 東 is 96 7C.
    EXPECT_EQ(pos("皛nABC~nXYZ", "~n"), 7);
    // The bytes are 96 7C 7C 78. The first "|" at index 1 is a trail byte, so the match is at
    // index 2, which is position 3.
    EXPECT_EQ(pos("東|x", "|"), 3);
    // Start 2 points into the character, but the walk still begins at 0 and steps from 0 straight
    // to 2, so index 1 is never tried.
    EXPECT_EQ(pos("東|x", "|", 2), 3);
    EXPECT_EQ(find_whole("皛n", "~n"), std::string::npos);
    // The walk visits 0, 1, 2, 3, 5, 6, and index 4 is the trail byte of 皛. The first match at or
    // after 2 is index 6, a 0-based index, unlike pos.
    EXPECT_EQ(find_whole("a~n皛n~n", "~n", 2), 6u);
    // len counts bytes: two characters are four bytes.
    EXPECT_EQ(len(zh), 4);
    // The lead range is 0x81..0xFE. Both ends and the byte just outside each end are checked.
    EXPECT_FALSE(is_lead_byte(0x80));
    EXPECT_TRUE(is_lead_byte(0x81));
    EXPECT_TRUE(is_lead_byte(0xFE));
    EXPECT_FALSE(is_lead_byte(0xFF));
}

// A cut keeps only the whole characters that fit in n bytes and drops a character the cut would
// split.
TEST(TextFunctions, WholeCharacterCuts) {
    const std::string mixed = "a欢迎b";           // 61 | BB B6 | D3 AD | 62
    const std::string trail_at = "x\x81\x40" "y";  // a character whose trail byte is "@"
    // For "right 4", size 6 leaves first = 2; the walk goes 0, 1, 3, so the cut starts at 3 and
    // keeps 迎b. For "left lone lead", 0xBB at the end has no trail byte, so it counts as one byte
    // and is kept. For trail_at with right 2, first = 2 lies inside 81 40; the walk goes 0, 1, 3,
    // giving "y".
    const TextCase cases[] = {
        {"left 2 splits 欢", left_whole(mixed, 2), "a"},
        {"left 3", left_whole(mixed, 3), "a欢"},
        {"left 5", left_whole(mixed, 5), "a欢迎"},
        {"left beyond", left_whole(mixed, 99), mixed},
        {"left 0", left_whole(mixed, 0), ""},
        {"left -1", left_whole(mixed, -1), ""},
        {"left lone lead at the end", left_whole("ab\xbb", 3), "ab\xbb"},
        {"right 2 splits 迎", right_whole(mixed, 2), "b"},
        {"right 3", right_whole(mixed, 3), "迎b"},
        {"right 4 splits 欢", right_whole(mixed, 4), "迎b"},
        {"right 5", right_whole(mixed, 5), "欢迎b"},
        {"right beyond", right_whole(mixed, 6), mixed},
        {"right 0", right_whole(mixed, 0), ""},
        {"right: a trail byte that looks ASCII", right_whole(trail_at, 2), "y"},
        {"right: the whole character", right_whole(trail_at, 3), "\x81\x40" "y"},
        {"left: a trail byte that looks ASCII", left_whole(trail_at, 2), "x"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Each text is read three ways: as a 16-bit whole number, as a 32-bit whole number and as a
// decimal.
TEST(TextFunctions, NumbersFromText) {
    struct Case {
        const char* text;
        int integer;
        long whole;
        const char* decimal;
    };
    // "70000" passes to_long but is past the 16-bit range, so to_integer gives 0. "3000000000" is
    // past both whole ranges, yet to_decimal keeps it. "1.23456" rounds to four places as a
    // decimal but is cut to 1 as a whole number. "12ab" and "1e3" are not numbers, so they give 0
    // everywhere.
    const Case cases[] = {
        {"12", 12, 12, "12"},        {" -7 ", -7, -7, "-7"},      {"+3", 3, 3, "3"},
        {"12.9", 12, 12, "12.9"},    {"0.5", 0, 0, "0.5"},        {".25", 0, 0, "0.25"},
        {"abc", 0, 0, "0"},          {"", 0, 0, "0"},              {"12ab", 0, 0, "0"},
        {"1e3", 0, 0, "0"},          {"70000", 0, 70000, "70000"}, {"1.23456", 1, 1, "1.2346"},
        {"3000000000", 0, 0, "3000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_integer(c.text), c.integer) << c.text;
        EXPECT_EQ(to_long(c.text), c.whole) << c.text;
        EXPECT_EQ(to_decimal(c.text).text(), c.decimal) << c.text;
    }
}

// A default Text is NULL. The Text overloads pass NULL through, while plain strings go to the byte
// functions.
TEST(TextFunctions, NullInNullOut) {
    Text null;
    EXPECT_TRUE(upper(null).is_null());
    EXPECT_TRUE(trim(null).is_null());
    EXPECT_TRUE(left(null, 2).is_null());
    EXPECT_TRUE(len(null).is_null());
    EXPECT_TRUE(to_integer(null).is_null());
    EXPECT_EQ(upper(Text("ab")).value(), "AB");
    // Concatenation gives NULL when either side is NULL, whether a Text or a literal is on the
    // left.
    EXPECT_TRUE((Text("a") + null).is_null());
    EXPECT_TRUE(("a" + null).is_null());
    EXPECT_EQ((Text("a") + "b").value(), "ab");
    // A test with a NULL operand is not true, either way round.
    EXPECT_FALSE(equals(null, Text("a")));
    EXPECT_FALSE(differs(null, Text("a")));
    // Two NULLs are not equal either.
    EXPECT_FALSE(equals(null, null));
    // is_true of a NULL condition is false.
    EXPECT_FALSE(is_true(Nullable<bool>()));
}

// Amounts are exact ten-thousandths, so 0.1 + 0.2 is exactly 0.3. A quotient is rounded to four
// places: 2/3 gives 0.6667 and -2/3 gives -0.6667.
TEST(DecimalMoney, ArithmeticAndText) {
    auto d = [](const char* s) { return Decimal::parse(s).value(); };
    EXPECT_EQ((d("0.1") + d("0.2")).text(), "0.3");
    EXPECT_EQ((d("10") * d("0.15")).text(), "1.5");
    EXPECT_EQ((d("1") / d("3")).text(), "0.3333");
    EXPECT_EQ((d("2") / d("3")).text(), "0.6667");
    EXPECT_EQ((d("-2") / d("3")).text(), "-0.6667");
    // Halves round away from zero at either sign: 2.005 becomes 2.01 and -2.005 becomes -2.01.
    EXPECT_EQ(d("2.005").fixed(2), "2.01");
    EXPECT_EQ(d("-2.005").fixed(2), "-2.01");
    // text() drops trailing zeros, so 2.00 shows as "2", while fixed shows the number of places
    // asked for.
    EXPECT_EQ(d("2.004").round(2).text(), "2");
    // A negative amount that rounds to zero is shown without a sign.
    EXPECT_EQ(d("-0.4").fixed(0), "0");
    EXPECT_EQ(d("5").fixed(2), "5.00");
    // truncated cuts toward zero, so -12.99 gives -12.
    EXPECT_EQ(d("-12.99").truncated(), -12);
    // The largest whole number a Decimal holds at this scale reads back unchanged.
    EXPECT_EQ(Decimal(922337203685477LL).truncated(), 922337203685477LL);
    EXPECT_THROW(d("1") / Decimal(), DivisionFailure);  // fails the routine, caught at the entry point
    EXPECT_LT(d("1.5"), d("1.51"));
}

// At the edges of the range every operation either gives the exact figure or fails the
// routine; none wraps into a figure of the other sign or sticks at an end.
TEST(DecimalMoney, NeverWrapsAtItsLimits) {
    // smallest is -INT64_MAX, not INT64_MIN, so the range is symmetric and -largest is exact.
    const Decimal largest = Decimal::from_units(INT64_MAX);
    const Decimal smallest = Decimal::from_units(-INT64_MAX);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // Each operation is wrapped in a function so that EXPECT_THROW runs it inside the loop.
        std::function<Decimal()> op;
    };
    // "whole 922337203685478" needs 9223372036854780000 units, which is past INT64_MAX. "largest
    // rounded to whole units" rounds .5807 up past the range. "-(-2^63 units)" has no positive
    // counterpart. Infinities and NaN fail like any other figure out of range.
    const Case failing[] = {
        {"largest + 0.0001", [&] { return largest + Decimal::from_units(1); }},
        {"smallest - 0.0001", [&] { return smallest - Decimal::from_units(1); }},
        {"largest + largest", [&] { return largest + largest; }},
        {"largest * 2", [&] { return largest * Decimal(2); }},
        {"largest * largest", [&] { return largest * largest; }},
        {"smallest * largest", [&] { return smallest * largest; }},
        {"1e8 * 1e8", [&] { return Decimal(100000000) * Decimal(100000000); }},
        {"largest / 0.5", [&] { return largest / Decimal::parse("0.5").value(); }},
        {"-(-2^63 units)", [&] { return -Decimal::from_units(INT64_MIN); }},
        {"largest rounded to whole units", [&] { return largest.round(0); }},
        {"whole 922337203685478", [&] { return Decimal(922337203685478LL); }},
        {"whole -9223372036854775807", [&] { return Decimal(-9223372036854775807LL); }},
        {"double 9.3e14", [&] { return Decimal::from_double(9.3e14); }},
        {"double -9.3e14", [&] { return Decimal::from_double(-9.3e14); }},
        {"double +inf", [&] { return Decimal::from_double(inf); }},
        {"double -inf", [&] { return Decimal::from_double(-inf); }},
        {"double NaN", [&] { return Decimal::from_double(std::nan("")); }},
    };
    // Each operation must throw AmountOutOfRange specifically, not some other failure and not a
    // wrapped result.
    for (const Case& c : failing) EXPECT_THROW(c.op(), AmountOutOfRange) << c.what;

    struct Exact {
        const char* what;
        std::function<Decimal()> op;
        // The expected raw units, in ten-thousandths of the amount.
        std::int64_t units;
    };
    // "whole 922337203685477" is 9223372036854770000 units, just inside the range. "double
    // -1.23456" is -12345.6 units, rounded to the nearer unit, -12346.
    const Exact exact[] = {
        {"largest + 0", [&] { return largest + Decimal(); }, INT64_MAX},
        {"smallest - 0", [&] { return smallest - Decimal(); }, -INT64_MAX},
        {"-largest", [&] { return -largest; }, -INT64_MAX},
        {"largest * 1", [&] { return largest * Decimal(1); }, INT64_MAX},
        {"largest * -1", [&] { return largest * Decimal(-1); }, -INT64_MAX},
        {"largest / 1", [&] { return largest / Decimal(1); }, INT64_MAX},
        {"whole 922337203685477", [&] { return Decimal(922337203685477LL); }, 9223372036854770000LL},
        {"double 9.2e14", [&] { return Decimal::from_double(9.2e14); }, 9200000000000000000LL},
        {"double -1.23456", [&] { return Decimal::from_double(-1.23456); }, -12346},
    };
    for (const Exact& c : exact) EXPECT_EQ(c.op().units(), c.units) << c.what;

    // Every amount has a text at every number of places, the largest rounded up past the range.
    const struct {
        Decimal value;
        int places;
        const char* text;
    } texts[] = {
        {largest, 0, "922337203685478"},   {largest, 3, "922337203685477.581"},
        {smallest, 2, "-922337203685477.58"}, {smallest, 4, "-922337203685477.5807"},
        {Decimal::from_units(-4999), 0, "0"},
    };
    // fixed gives a text even where round fails: largest at 0 places shows ...478, the figure that
    // round(0) refuses above. -0.4999 rounds to "0" with no sign.
    for (const auto& t : texts) EXPECT_EQ(t.value.fixed(t.places), t.text) << t.text;

    // What the entry point shows for it.
    CapturingMessageSink sink;
    // at_entry_point returns false when the routine fails, and the sink records the message box
    // shown for that failure.
    EXPECT_FALSE(at_entry_point(sink, "app", [&] { (void)(largest * largest); }));
    // Exactly one box appears for one failure.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, "金额超出可计算的范围!");
}

TEST(Pictures, NumbersAndDates) {
    auto d = [](const char* s) { return Decimal::parse(s).value(); };
    struct Case {
        const char* value;
        const char* picture;
        const char* want;
    };
    // In these pictures, "0" always shows a digit, "#" shows one only when needed, and "," groups
    // thousands. "-0.004" rounds to zero and loses its sign, and "0.5" under "#.##" has no leading
    // digit.
    const Case cases[] = {
        {"12.345", "0.00", "12.35"}, {"12.344", "0.00", "12.34"}, {"-3.005", "0.00", "-3.01"},
        {"7", "0.00", "7.00"},       {"7.25", "0.0", "7.3"},      {"7.5", "0", "8"},
        {"-0.004", "0.00", "0.00"},  {"1234567.5", "#,##0.00", "1,234,567.50"},
        {"0.5", "#.##", ".5"},       {"0", "#,##0", "0"},         {"2.50", "0.##", "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(d(c.value), c.picture), c.want) << c.value << " " << c.picture;

    // The parts are year, month, day, hour, minute, second and milliseconds; the 42 ms show as
    // .042.
    const DateTime t = DateTime::from_parts(2026, 3, 4, 9, 7, 5, 42);
    // The expected texts read "mm" as the month after a date part and as minutes next to "hh" or
    // "ss".
    EXPECT_EQ(format_datetime(t, "mm-dd hh:mm"), "03-04 09:07");
    EXPECT_EQ(format_datetime(t, "yyyy-mm-dd hh:mm:ss"), "2026-03-04 09:07:05");
    EXPECT_EQ(format_datetime(t, "yy/mm/dd mm:ss.fff"), "26/03/04 07:05.042");
}

// Conversion runs both ways, and a byte or sequence that cannot be converted becomes "?".
TEST(Charset, RoundTripAndBadBytes) {
    const std::string gbk = "中文abc";
    const std::string utf8 = gbk_to_utf8(gbk);
    EXPECT_EQ(utf8, "\xE4\xB8\xAD\xE6\x96\x87" "abc");
    EXPECT_EQ(utf8_to_gbk(utf8), gbk);
    EXPECT_EQ(gbk_to_utf8("a\xFF"), "a?");                     // a lead byte with nothing after it
    EXPECT_EQ(utf8_to_gbk("\xF0\x9F\x98\x80" "x"), "?x");       // a character GBK cannot hold
    // A byte that begins no valid character is one "?"; the bytes after it are read on their own.
    EXPECT_EQ(utf8_to_gbk("A01,\xE5" "op123,1"), "A01,?op123,1");
    // Each byte of a sequence cut short becomes its own "?", and the "a" after it is read
    // normally.
    EXPECT_EQ(utf8_to_gbk("\xE5\xAD" "a"), "?" "?" "a");          // a character cut short
    EXPECT_EQ(utf8_to_gbk("\xE0\x80\xAF" "b"), "???b");           // an overlong form
    EXPECT_EQ(utf8_to_gbk("\xED\xA0\x80" "c"), "???c");           // a surrogate
    EXPECT_EQ(utf8_to_gbk("x\xE4\xB8"), "x??");                    // cut off at the end
    // A lone continuation byte becomes one "?", and the valid character after it still converts.
    EXPECT_EQ(utf8_to_gbk("\x80\xE4\xB8\xAD"), "?中");
    // Empty input gives empty output.
    EXPECT_EQ(gbk_to_utf8(""), "");
}

TEST(Clock, TodayAndFakeTime) {
    // FakeClock starts 100 ms before midnight on the last day of February, in a year that is not a
    // leap year.
    FakeClock clock(DateTime::from_parts(2026, 2, 28, 23, 59, 59, 900));
    EXPECT_EQ(today_text(clock), "2026-02-28");
    clock.advance_ms(100);
    // Advancing 100 ms rolls over both the day and the month.
    EXPECT_EQ(today_text(clock), "2026-03-01");
    EXPECT_EQ(clock.now().text_millis(), "2026-03-01 00:00:00.000");
    std::int64_t before = clock.elapsed_ms();
    // A fake sleep moves elapsed time forward and is counted by slept_ms.
    clock.sleep_ms(250);
    EXPECT_GE(clock.elapsed_ms() - before, 250);
    EXPECT_EQ(clock.slept_ms(), 250);
    // With a step per read, each read of elapsed time moves the clock by 5 ms, so a loop that
    // waits on time makes progress.
    clock.set_step_per_read(5);
    std::int64_t a = clock.elapsed_ms();
    EXPECT_GE(clock.elapsed_ms() - a, 5);  // a polling loop always gets somewhere

    // The real clock really sleeps, so this part takes at least 20 ms.
    SystemClock real;
    std::int64_t start = real.elapsed_ms();
    real.sleep_ms(20);
    EXPECT_GE(real.elapsed_ms() - start, 20);
}

TEST(DateTimeText, ParseForms) {
    // A date alone parses as midnight. A "T" between date and time is accepted, and so is a
    // fraction of a second (.5 reads as 500 ms).
    EXPECT_EQ(DateTime::parse("2026-01-02")->text(), "2026-01-02 00:00:00");
    EXPECT_EQ(DateTime::parse("2026-01-02 03:04")->text(), "2026-01-02 03:04:00");
    EXPECT_EQ(DateTime::parse("2026-01-02T03:04:05.5")->text_millis(), "2026-01-02 03:04:05.500");
    // A day the month does not have is refused, not rolled into the next month.
    EXPECT_FALSE(DateTime::parse("2026-02-30").has_value());
    EXPECT_FALSE(DateTime::parse("yesterday").has_value());
    // A default DateTime holds a fixed date, not an empty one.
    EXPECT_EQ(DateTime().date_text(), "1900-01-01");
}

}  // namespace
}  // namespace tollmere
