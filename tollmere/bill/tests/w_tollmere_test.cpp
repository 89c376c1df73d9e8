#include <gtest/gtest.h>

#include "tollmere/bill/w_tollmere.h"

namespace {

TEST(PrinterDropDown, EachTextBeforeASemicolonIsOnePrinter) {
    struct Case {
        tollmere::Text list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {tollmere::Text("A;B;"), {"A", "B"}},
        {tollmere::Text("A;B"), {"A"}},  // text after the last ";" is not taken
        {tollmere::Text(""), {}},
        {tollmere::Text(";"), {""}},
        {tollmere::Text("厨房打印机;Bar 2;"), {"厨房打印机", "Bar 2"}},
        {tollmere::Text(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tollmere::printer_names(c.list), c.names);
}

}  // namespace
