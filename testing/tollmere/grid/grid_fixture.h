// A grid on a window, its layout and three rows, with a probe that records what the grid asks
// of its layout. Header texts name_t, amount_t, total_t, int_flowID_t and line_no_t (listed
// last), a header button and a group-header text; detail columns name (drop-down data window),
// amount (x 210, width 301, height 64; amount_t at y 8), a second column at amount's x listed
// after it, int_flowID (code table), and the computed field total.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tollmere/base/runtime_object.h"
#include "tollmere/datawindow/control_probe.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/grid/u_dw_grid.h"

namespace grid_test {

using namespace tollmere;

inline Layout grid_layout() {
    Layout l;
    l.name = "d_grid_test";
    l.columns = {{"name", ColumnType::Text},
                 {"amount", ColumnType::Decimal},
                 {"remark", ColumnType::Text},
                 {"int_flowID", ColumnType::Long}};
    l.attributes = {{"datawindow.header.height", "80"}, {"datawindow.detail.height", "64"}};
    auto box = [](const char* band, const char* x, const char* y, const char* w) {
        return std::map<std::string, std::string>{{"band", band}, {"x", x}, {"y", y}, {"width", w}, {"height", "64"}};
    };
    auto with = [](std::map<std::string, std::string> a, std::map<std::string, std::string> more) {
        a.insert(more.begin(), more.end());
        return a;
    };
    l.objects = {
        {"text", "name_t", with(box("header", "0", "8", "200"), {{"text", "名称"}})},
        {"text", "amount_t", with(box("header", "210", "8", "301"), {{"text", "金额"}})},
        {"button", "b_print", box("header", "1000", "4", "120")},
        {"text", "group_t", box("header.1", "0", "4", "200")},
        {"column", "name", with(box("detail", "0", "0", "200"), {{"edit.style", "dddw"}})},
        {"column", "amount", box("detail", "210", "0", "301")},
        {"column", "remark", with(box("detail", "210", "0", "301"), {{"edit.style", "ddlb"}})},
        {"column", "int_flowID", with(box("detail", "520", "0", "150"), {{"edit.codetable", "yes"}})},
        {"compute", "total", with(box("detail", "680", "0", "150"), {{"expression", "amount * 2 - int_flowID"}})},
        {"text", "total_t", box("header", "680", "8", "150")},
        {"text", "int_flowID_t", box("header", "520", "8", "150")},
        {"text", "line_no_t", box("header", "840", "8", "100")},
    };
    return l;
}

inline const char* kObjects =
    "name_t\tamount_t\tb_print\tgroup_t\tname\tamount\tremark\tint_flowID\ttotal\ttotal_t\tint_flowID_t\tline_no_t";

// A result that only has to be a refusal (the layout's error text).
inline const char* kRefused = "<refused>";

inline void expect_calls(const std::vector<ProbeCall>& actual, const std::vector<ProbeCall>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << "first expected: " << (expected.empty() ? "" : expected[0].argument);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].operation, expected[i].operation) << i;
        EXPECT_EQ(actual[i].argument, expected[i].argument) << i;
        if (expected[i].result == kRefused)
            EXPECT_EQ(actual[i].result.rfind("第1行第", 0), 0u) << i << " " << actual[i].argument;
        else
            EXPECT_EQ(actual[i].result, expected[i].result) << i << " " << actual[i].argument;
    }
}

struct KeyWindow : Window {
    std::vector<std::pair<long, unsigned long>> keys;
    Nullable<long> key(long key, unsigned long keyflags) override {
        keys.emplace_back(key, keyflags);
        return 0;
    }
};

// A container that notes every event it is asked to handle.
struct NotingContainer : Container {
    using Container::Container;
    std::vector<std::string> events;
    Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>&) override {
        events.push_back(name);
        return 0;
    }
};

struct GridFixture {
    Globals g;
    KeyWindow window;
    ControlProbe probe;

    GridFixture() {
        g.create_gvar();
        g.create_gfunc();
        g.runtime().layouts().add("tollmere.pbl", grid_layout());
    }

    // A grid on the window with the layout and rows (name, amount, int_flowID); the probe
    // starts recording after that.
    template <class Grid = u_dw_grid>
    void fill(Grid& grid, const std::vector<std::tuple<const char*, const char*, int>>& rows) {
        grid.set_parent(&window);
        grid.set_dataobject(Text(std::string("d_grid_test")));
        for (const auto& [name, amount, flow] : rows) {
            long row = grid.insert_row(0);
            grid.rows().set_item(row, "name", name);
            grid.rows().set_item(row, "amount", amount);
            grid.rows().set_item(row, "int_flowID", flow);
        }
        grid.set_probe(&probe);
    }

    static std::string names(const DataWindowControl& grid) {
        std::string out;
        for (long r = 1; r <= grid.row_count(); ++r) out += grid.rows().get_item_text(r, "name").value_or("?");
        return out;
    }
};

}  // namespace grid_test
