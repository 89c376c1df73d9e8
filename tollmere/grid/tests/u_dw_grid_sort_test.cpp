// Header sorting: the exact queries and statements of a double click, the arrow that follows
// the layout's sort, the direction kept per control, and the double clicks that change nothing.
#include "testing/tollmere/grid/grid_fixture.h"

namespace grid_test {
namespace {

// The three rows come in fill order b, a, c, with amounts 5, 7, 3. An ascending amount sort
// therefore reads cba, a descending one abc, and an untouched grid bac.
const std::vector<std::tuple<const char*, const char*, int>> kRows = {{"b", "5", 1}, {"a", "7", 2}, {"c", "3", 3}};

// Builds the exact create statement for a header arrow: a compute at the column's x and width and
// the header's y and height, named Pemrid2001_sort plus the flag (_a or _d). Its expression shows
// 'r' while the layout's sort is "<column> a", 's' while it is "<column> d", and nothing
// otherwise.
std::string arrow(const std::string& column, const std::string& x, const std::string& y, const std::string& h,
                  const std::string& w, const std::string& flag) {
    return "create compute(band=header alignment=\"1\" expression=\"Case ( lower(describe('datawindow.table.sort')) "
           "when '" + column + " a' then 'r'  when '" + column + " d' then 's' else '')\" border=\"0\" "
           "color=\"16711935\" x=\"" + x + "\" y=\"" + y + "\" height=\"" + h + "\" width=\"" + w +
           "\" name= Pemrid2001_sort" + flag + " font.face=\"Wingdings 3\" font.height=\"-9\" font.weight=\"400\"  "
           "font.family=\"0\" font.pitch=\"2\" font.charset=\"2\" background.mode=\"1\" background.color=\"553648127\" )";
}

// Passes null when the layout has no object of that name; row 0 stands for a header click.
long double_click(u_dw_grid& grid, const char* object, long row = 0) {
    auto dwo = grid.object_named(object);
    return grid.doubleclicked(0, 0, row, dwo ? &*dwo : nullptr);
}

std::string shown_arrow(const u_dw_grid& grid, const char* name) {
    const LayoutObject* o = grid.layout().find_object(name);
    return o ? grid.shown_text(*o, 0) : "<none>";
}

TEST(HeaderSort, FirstDoubleClickSortsAscendingAndDrawsTheArrow) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    // The double click returns this value: the 4 set here comes back as its result.
    f.g.message->returnvalue = 4;
    EXPECT_EQ(double_click(grid, "amount_t"), 4);

    // Each candidate header object's type is described twice in a row, so the expected sequence
    // holds the pair for each one.
    auto type_twice = [](const std::string& n, const char* type) {
        return std::vector<ProbeCall>{{"Describe", n + ".type", type}, {"Describe", n + ".type", type}};
    };
    // The clicked object's band is checked first; only after that is the objects list read and
    // walked in its order.
    std::vector<ProbeCall> expected = {{"Describe", "amount_t.Band", "header"},
                                       {"Describe", "datawindow.objects", kObjects}};
    for (const char* n : {"name_t", "amount_t"})
        for (const ProbeCall& c : type_twice(n, "text")) expected.push_back(c);
    for (const ProbeCall& c : type_twice("b_print", "button")) expected.push_back(c);
    for (const ProbeCall& c : type_twice("group_t", "text")) expected.push_back(c);
    // The detail columns are scanned for the one at the header's x: name at 0 does not match,
    // amount at 210 does. The sort text has two spaces before its direction. Destroying the
    // opposite arrow is sent even when none exists, and is refused.
    const std::vector<ProbeCall> rest = {
        {"Describe", "name.type", "column"},
        {"Describe", "name.Band", "detail"},
        {"Describe", "name.X", "0"},
        {"Describe", "amount.type", "column"},
        {"Describe", "amount.Band", "detail"},
        {"Describe", "amount.X", "210"},
        {"SetSort", "amount  A", "1"},
        {"Sort", "", "1"},
        {"Modify", "destroy Pemrid2001_sort_d", kRefused},
        {"Describe", "amount.x", "210"},
        {"Describe", "amount_t.y", "8"},
        {"Describe", "amount.height", "64"},
        {"Describe", "amount.width", "301"},
        {"Modify", arrow("amount", "210", "8", "64", "301", "_a"), ""},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    expect_calls(f.probe.calls, expected);
    // Spells the statement out in full rather than through arrow(), so a change to that helper
    // cannot hide a change in what is sent.
    EXPECT_EQ(f.probe.calls.back().argument,
              "create compute(band=header alignment=\"1\" expression=\"Case ( lower(describe('datawindow.table.sort')) "
              "when 'amount a' then 'r'  when 'amount d' then 's' else '')\" border=\"0\" color=\"16711935\" x=\"210\" "
              "y=\"8\" height=\"64\" width=\"301\" name= Pemrid2001_sort_a font.face=\"Wingdings 3\" "
              "font.height=\"-9\" font.weight=\"400\"  font.family=\"0\" font.pitch=\"2\" font.charset=\"2\" "
              "background.mode=\"1\" background.color=\"553648127\" )");
    EXPECT_EQ(grid.is_sortorder, Text(std::string("A")));
    EXPECT_EQ(f.names(grid), "cba");
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_a"), "r");
    EXPECT_EQ(grid.describe("Pemrid2001_sort_a.x Pemrid2001_sort_a.y Pemrid2001_sort_a.color"), "210\n8\n16711935");

    // Again on the same header: descending, the other arrow.
    f.probe.calls.clear();
    // The same header again flips A to D. The rows reverse to abc, the _a arrow is destroyed (this
    // time successfully), and a _d arrow is created at the same place.
    double_click(grid, "amount_t");
    EXPECT_EQ(grid.is_sortorder, Text(std::string("D")));
    EXPECT_EQ(f.names(grid), "abc");
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_a"), "<none>");
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_d"), "s");
    std::vector<ProbeCall> changes;
    for (const ProbeCall& c : f.probe.calls)
        if (c.operation != "Describe") changes.push_back(c);
    expect_calls(changes, {{"SetSort", "amount  D", "1"},
                           {"Sort", "", "1"},
                           {"Modify", "destroy Pemrid2001_sort_a", ""},
                           {"Modify", arrow("amount", "210", "8", "64", "301", "_d"), ""}});

    // The host sorts otherwise: the arrow stays and shows nothing.
    grid.set_sort(Text(std::string("name A")));
    grid.sort();
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_d"), "");
}

// Each case double-clicks two different headers. The direction lives on the control, not the
// column: the first click sets A, so the second, on a new column, gives D. For int_flowID D, the
// values 1, 2, 3 of b, a, c read c, a, b.
TEST(HeaderSort, DirectionBelongsToTheControl) {
    const struct {
        const char* first;
        const char* second;
        const char* sort;      // the layout's report after the second
        const char* names;
        const char* arrow;     // the arrow left and what it shows
        const char* shows;
    } cases[] = {
        {"amount_t", "name_t", "name D", "cba", "Pemrid2001_sort_d", "s"},
        {"name_t", "total_t", "total D", "abc", "Pemrid2001_sort_d", "s"},  // totals 9, 12, 3
        {"amount_t", "int_flowID_t", "int_flowID D", "cab", "Pemrid2001_sort_d", "s"},
    };
    for (const auto& k : cases) {
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, kRows);
        double_click(grid, k.first);
        double_click(grid, k.second);
        EXPECT_EQ(grid.describe("datawindow.table.sort"), k.sort) << k.second;
        EXPECT_EQ(f.names(grid), k.names) << k.second;
        EXPECT_EQ(shown_arrow(grid, k.arrow), k.shows) << k.second;
    }
}

TEST(HeaderSort, ComputedFieldAndMixedCaseColumnShowTheirArrows) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    // A computed field sorts like a column and gets the same ascending arrow.
    double_click(grid, "total_t");
    EXPECT_EQ(grid.describe("datawindow.table.sort"), "total A");
    EXPECT_EQ(f.names(grid), "cba");  // totals 3, 9, 12
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_a"), "r");

    GridFixture g;
    u_dw_grid mixed(g.g);
    // The int_flowID values 20 and 10 put a before b in an ascending sort.
    g.fill(mixed, {{"b", "5", 20}, {"a", "7", 10}});
    double_click(mixed, "int_flowID_t");
    EXPECT_EQ(g.names(mixed), "ab");
    EXPECT_EQ(shown_arrow(mixed, "Pemrid2001_sort_a"), "r");
    // The position queries keep the name as the layout spells it.
    EXPECT_EQ(g.probe.calls.back().argument, arrow("int_flowid", "520", "8", "64", "150", "_a"));
    // The last five calls are the x, y, height and width queries and then the create, so this one
    // is the x query. It keeps the layout's spelling, while the arrow uses lower case.
    EXPECT_EQ(g.probe.calls[g.probe.calls.size() - 5].argument, "int_flowID.x");
}

TEST(HeaderSort, HeaderFarRightKeepsItsX) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    // The far object's value is 0 - amount, so ascending on it takes the amounts 7, 5, 3 and reads
    // abc; a header at x 70000 still finds its column.
    ASSERT_EQ(grid.modify("create compute(band=detail x='70000' width='100' height='64' expression='0 - amount' "
                          "name=far) create text(band=header x='70000' y='8' width='100' height='64' name=far_t)"),
              "");
    double_click(grid, "far_t");
    EXPECT_EQ(grid.describe("datawindow.table.sort"), "far A");
    EXPECT_EQ(f.names(grid), "abc");
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_a"), "r");
}

TEST(HeaderSort, ThroughThePointerAlsoOnTheArrow) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    // raise_doubleclicked hit-tests the point (300, 30), which falls on amount_t.
    grid.raise_doubleclicked(300, 30);  // amount_t
    EXPECT_EQ(f.names(grid), "cba");
    grid.raise_doubleclicked(300, 30);  // the arrow now lies over amount_t, at amount's x
    // A double click on the arrow acts on the header beneath it, so the sort flips to D.
    EXPECT_EQ(f.names(grid), "abc");
    EXPECT_EQ(shown_arrow(grid, "Pemrid2001_sort_d"), "s");
}

// Each case leaves is_sortorder at the D set before the click. Each sends only Describe queries
// and keeps the rows in bac order, or keeps no rows for the empty grid.
TEST(HeaderSort, DoubleClicksThatChangeNothing) {
    const struct {
        const char* what;
        const char* object;
        long row;
        bool empty_grid;
        Nullable<bool> ib_sort;
    } cases[] = {
        {"a data row", "amount", 2, false, true},
        {"an empty grid", "amount_t", 0, true, true},
        {"a group header", "group_t", 0, false, true},
        {"a detail object", "amount", 0, false, true},
        {"line_no_t", "line_no_t", 0, false, true},
        {"space_name_t in any case", "Space_Name_T", 0, false, true},
        {"the background", "datawindow", 0, false, true},
        {"no object", nullptr, 0, false, true},
        {"sorting off", "amount_t", 0, false, false},
    };
    for (const auto& k : cases) {
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, k.empty_grid ? std::vector<std::tuple<const char*, const char*, int>>{} : kRows);
        grid.modify("create text(band=header x='1100' y='8' width='10' height='10' name=Space_Name_T)");
        grid.is_sortorder = Text(std::string("D"));
        grid.ib_sort = k.ib_sort;
        f.probe.calls.clear();
        std::optional<DwObject> dwo;
        // The background object is built by hand, in the header band, rather than looked up with
        // object_named.
        if (k.object) dwo = std::string(k.object) == "datawindow" ? DwObject{"datawindow", "datawindow", "header", "0"}
                                                                : grid.object_named(k.object);
        grid.doubleclicked(0, 0, k.row, dwo ? &*dwo : nullptr);
        EXPECT_EQ(grid.is_sortorder, Text(std::string("D"))) << k.what;
        for (const ProbeCall& c : f.probe.calls) EXPECT_EQ(c.operation, "Describe") << k.what;
        EXPECT_EQ(f.names(grid), k.empty_grid ? "" : "bac") << k.what;
    }
    // A NULL ib_sort is not false: the sort goes on.
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    grid.ib_sort = Nullable<bool>();
    // As on any fresh grid here, the first click sorts ascending, giving cba.
    double_click(grid, "amount_t");
    EXPECT_EQ(f.names(grid), "cba");
}

TEST(HeaderSort, NoColumnAtTheHeadersXStillTogglesAndSendsTheArrow) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    grid.is_sortorder = Text(std::string("A"));
    double_click(grid, "line_no_t");  // excluded by name
    EXPECT_EQ(grid.is_sortorder, Text(std::string("A")));
    double_click(grid, "b_print");  // a header button with no column under it
    EXPECT_EQ(grid.is_sortorder, Text(std::string("D")));
    // The direction still toggles, yet no SetSort or Sort is sent, so the rows stay bac.
    EXPECT_EQ(f.names(grid), "bac");
    std::vector<ProbeCall> changes;
    for (const ProbeCall& c : f.probe.calls)
        if (c.operation != "Describe") changes.push_back(c);
    // With no column found, the arrow statement carries an empty column name and the "!" answers
    // as its position, and it is refused. Destroying _a is refused because no arrow existed.
    expect_calls(changes, {{"Modify", "destroy Pemrid2001_sort_a", kRefused},
                           {"Modify", arrow("", "!", "!", "!", "!", "_d"), kRefused}});
    EXPECT_EQ(grid.describe("Pemrid2001_sort_d.x"), "!");
}

// uf_datasort takes an x and a flag: 1 sorts ascending, 0 descending, and 2 sets an empty order
// that leaves the rows. It returns the column at exactly that x, so 211 finds none and only
// queries are sent.
TEST(HeaderSort, DataSortByPosition) {
    const struct {
        long x;
        std::int16_t flag;
        const char* result;
        const char* sort;
        const char* names;
    } cases[] = {
        {210, 1, "amount", "amount A", "cba"},  // the first of the two objects at 210
        {210, 0, "amount", "amount D", "abc"},
        {210, 2, "amount", "", "bac"},          // an empty order: rows stay
        {680, 1, "total", "total A", "cba"},
        {0, 0, "name", "name D", "cba"},
        {211, 1, "", "", "bac"},
    };
    for (const auto& k : cases) {
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, kRows);
        EXPECT_EQ(grid.uf_datasort(grid, k.x, k.flag), Text(std::string(k.result))) << k.x << " " << k.flag;
        EXPECT_EQ(grid.describe("datawindow.table.sort"), k.sort);
        EXPECT_EQ(f.names(grid), k.names);
        if (std::string(k.result).empty()) {
            for (const ProbeCall& c : f.probe.calls) EXPECT_EQ(c.operation, "Describe");
        }
    }
}

}  // namespace
}  // namespace grid_test
