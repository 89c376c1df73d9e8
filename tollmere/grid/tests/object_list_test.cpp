// The two readings of a layout's object list: the same names for an ordinary list, and each
// its own names at the edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tollmere/grid/object_list.h"

namespace tollmere {
namespace {

TEST(ObjectList, EachReadingKeepsItsEdges) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* list;
        Names every_field, sort_scan;
    };
    const Case cases[] = {
        {"name\tamount_t\tamount", {"name", "amount_t", "amount"}, {"name", "amount_t", "amount"}},
        {"one", {"one"}, {"one"}},
        {"", {""}, {}},
        {"   ", {"   "}, {}},
        {"a\tb\t", {"a", "b", ""}, {"a", "b"}},
        {"a\t\tb", {"a", "", "b"}, {"a", "\tb"}},
        {"\ta\tb", {"", "a", "b"}, {"\ta\tb"}},
        {"a\t b", {"a", " b"}, {"a", " "}},
        {"a\tb ", {"a", "b "}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.list)));
        EXPECT_EQ(object_names(c.list, ObjectListReading::EveryField), c.every_field);
        EXPECT_EQ(object_names(c.list, ObjectListReading::SortScan), c.sort_scan);
    }
}

}  // namespace
}  // namespace tollmere
