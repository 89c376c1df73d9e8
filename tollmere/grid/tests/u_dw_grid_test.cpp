// u_dw_base and u_dw_grid: keys reaching the window, the parent-window lookup, colours and
// header style as the exact statements sent, row insertion through the hooks, clicks, and the
// display-value test.
#include "testing/tollmere/grid/grid_fixture.h"
#include "tollmere/grid/f_getparentwindow.h"

namespace grid_test {
namespace {

// These are the same three rows in fill order b, a, c, with amounts 5, 7, 3 and int values 1, 2,
// 3.
const std::vector<std::tuple<const char*, const char*, int>> kRows = {{"b", "5", 1}, {"a", "7", 2}, {"c", "3", 3}};

// A new u_dw_base starts with these sizes, a title of "none", live scrolling and a lowered border.
TEST(BaseGrid, PropertiesOfANewControl) {
    GridFixture f;
    u_dw_base dw(f.g);
    EXPECT_EQ(dw.width, 686);
    EXPECT_EQ(dw.height, 392);
    EXPECT_EQ(dw.title, "none");
    EXPECT_TRUE(dw.live_scroll);
    EXPECT_EQ(dw.border_style, BorderStyle::Lowered);
}

// Keys pressed in a grid go to the nearest window above it, whatever containers lie between: a tab
// and its page, or a user object. Those containers record no events.
TEST(BaseGrid, KeysReachTheWindowThroughItsContainers) {
    GridFixture f;
    NotingContainer tab(ObjectType::Tab), page(ObjectType::TabPage), user(ObjectType::UserObject);
    tab.set_parent(&f.window);
    page.set_parent(&tab);
    user.set_parent(&f.window);
    u_dw_base on_window(f.g), on_page(f.g), in_user(f.g);
    on_window.set_parent(&f.window);
    on_page.set_parent(&page);
    in_user.set_parent(&user);

    // raise_key returns the message's return value, 3 here, for every grid.
    f.g.message->returnvalue = 3;
    EXPECT_EQ(on_window.raise_key(65, 0), 3);
    EXPECT_EQ(on_page.raise_key(0x0D, 1), 3);
    EXPECT_EQ(in_user.raise_key(0x71, 3), 3);
    EXPECT_EQ(f.window.keys, (std::vector<std::pair<long, unsigned long>>{{65, 0}, {0x0D, 1}, {0x71, 3}}));
    EXPECT_TRUE(tab.events.empty() && page.events.empty() && user.events.empty());

    // No window above: nothing forwarded; a window without a key handler: nothing happens.
    u_dw_base loose(f.g);
    // Without a window above, nothing is forwarded, yet the result is still the message's 3.
    EXPECT_EQ(loose.raise_key(65, 0), 3);
    Window plain;
    u_dw_base on_plain(f.g);
    on_plain.set_parent(&plain);
    // With the message reset, raise_key gives 0, and f.window still holds only its three earlier
    // keys.
    f.g.message.reset();
    EXPECT_EQ(on_plain.raise_key(65, 0), 0);
    EXPECT_EQ(f.window.keys.size(), 3u);
}

TEST(ParentWindow, NearestWindowAboveOrNone) {
    GridFixture f;
    Window top;
    f.window.set_parent(&top);  // a window opened with a parent window
    Container user(ObjectType::UserObject), orphan(ObjectType::UserObject);
    user.set_parent(&f.window);
    u_dw_base dw(f.g), stray(f.g);
    dw.set_parent(&user);
    stray.set_parent(&orphan);

    // The lookup passes through the user object to reach f.window; starting from f.window, it
    // climbs on to top.
    EXPECT_EQ(f_getparentwindow(&dw), &f.window);
    EXPECT_EQ(f_getparentwindow(&user), &f.window);
    EXPECT_EQ(f_getparentwindow(&f.window), &top) << "never the window itself";
    // top has no parent, the empty reference has no object, and stray's chain holds only a user
    // object, so each of these gives nullptr.
    EXPECT_EQ(f_getparentwindow(&top), nullptr);
    EXPECT_EQ(f_getparentwindow(ObjectRef()), nullptr);
    EXPECT_EQ(f_getparentwindow(&stray), nullptr);
    // Once destroyed, dw counts as a dead reference, so no window is found.
    dw.destroy_object();
    EXPECT_EQ(f_getparentwindow(&dw), nullptr);
    user.destroy_object();
    u_dw_base later(f.g);
    later.set_parent(&user);  // refused: the user object is gone
    EXPECT_EQ(f_getparentwindow(&later), nullptr);
}

// ue_background brackets its two colour statements with SetRedraw false and true. Empty settings
// still send both statements with nothing after "=", and both are refused. With ib_background
// false, nothing is sent.
TEST(GridColours, BackgroundStatements) {
    const struct {
        const char* list;
        const char* header;
        bool on;
        std::vector<ProbeCall> calls;
    } cases[] = {
        {"16777215", "12632256", true,
         {{"SetRedraw", "false", "1"},
          {"Modify", "datawindow.color = 16777215", ""},
          {"Modify", "datawindow.header.color = 12632256", ""},
          {"SetRedraw", "true", "1"}}},
        {"", "", true,
         {{"SetRedraw", "false", "1"},
          {"Modify", "datawindow.color = ", kRefused},
          {"Modify", "datawindow.header.color = ", kRefused},
          {"SetRedraw", "true", "1"}}},
        {"16777215", "12632256", false, {}},
    };
    for (const auto& k : cases) {
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, kRows);
        f.g.var().gs_backcolor_list = k.list;
        f.g.var().gs_backcolor_hear = k.header;
        grid.ib_background = k.on;
        grid.ue_background();
        expect_calls(f.probe.calls, k.calls);
    }
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    grid.ib_background = Nullable<bool>();
    grid.ue_background();
    EXPECT_TRUE(f.probe.calls.empty()) << "NULL counts as off";
    grid.ib_background = true;
    // Once background colouring is on, the setting reaches the layout: datawindow.color then reads
    // 255.
    f.g.var().gs_backcolor_list = "255";
    grid.ue_background();
    EXPECT_EQ(grid.describe("datawindow.color"), "255");
}

// Gives the statements for one header text object: its type and band are read, then y, border and
// background colour are set. colour_result is the answer expected to the colour statement alone.
std::vector<ProbeCall> styled(const std::string& n, const std::string& colour, const char* colour_result = "") {
    return {{"Describe", n + ".Type", "text"},
            {"Describe", n + ".band", "header"},
            {"Modify", n + ".y='10'", ""},
            {"Modify", n + ".border='0'", ""},
            {"Modify", n + ".background.color='" + colour + "'", colour_result}};
}

// Gives the full uniform-header sequence in the order of the objects list. The header height and
// selection mode are set once, then each object is taken in turn. Header texts are styled, b_print
// stops after its Type query, and group_t (band header.1), the detail columns and the compute get
// only their two queries.
std::vector<ProbeCall> displaystyle(const std::string& colour, const char* colour_result = "") {
    std::vector<ProbeCall> calls = {{"Describe", "DataWindow.Objects", kObjects},
                                    {"Modify", "datawindow.header.height='76'", ""},
                                    {"Modify", "datawindow.selected.mouse='no'", ""}};
    auto add = [&](std::vector<ProbeCall> more) { calls.insert(calls.end(), more.begin(), more.end()); };
    auto left_alone = [](const std::string& n, const char* type, const char* band) {
        return std::vector<ProbeCall>{{"Describe", n + ".Type", type}, {"Describe", n + ".band", band}};
    };
    add(styled("name_t", colour, colour_result));
    add(styled("amount_t", colour, colour_result));
    add({{"Describe", "b_print.Type", "button"}});
    add(left_alone("group_t", "text", "header.1"));
    add(left_alone("name", "column", "detail"));
    add(left_alone("amount", "column", "detail"));
    add(left_alone("remark", "column", "detail"));
    add(left_alone("int_flowID", "column", "detail"));
    add(left_alone("total", "compute", "detail"));
    add(styled("total_t", colour, colour_result));
    add(styled("int_flowID_t", colour, colour_result));
    add(styled("line_no_t", colour, colour_result));
    return calls;
}

TEST(GridHeaderStyle, UniformHeaderStatements) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    f.g.var().gs_backcolor_hear = "12632256";
    grid.of_set_displaystyle();
    expect_calls(f.probe.calls, displaystyle("12632256"));
    // The styled line_no_t moves to y 10 and takes the header colour, while b_print and group_t
    // keep their y of 4.
    EXPECT_EQ(grid.describe("line_no_t.y line_no_t.background.color b_print.y group_t.y"), "10\n12632256\n4\n4");

    // Empty setting: each colour statement is sent with nothing between the quotes, and refused.
    GridFixture empty;
    u_dw_grid plain(empty.g);
    empty.fill(plain, kRows);
    plain.of_set_displaystyle();
    expect_calls(empty.probe.calls, displaystyle("", kRefused));

    // Without a layout nothing is sent; a NULL layout name goes on and meets "!".
    GridFixture none;
    u_dw_grid bare(none.g);
    bare.set_probe(&none.probe);
    bare.of_set_displaystyle();
    EXPECT_TRUE(none.probe.calls.empty());
    // A NULL data object name differs from having no layout. The queries answer "!", both Modify
    // statements are refused, and one "!" object is described before the walk ends.
    bare.set_dataobject(Text());
    bare.of_set_displaystyle();
    expect_calls(none.probe.calls, {{"Describe", "DataWindow.Objects", "!"},
                                    {"Modify", "datawindow.header.height='76'", kRefused},
                                    {"Modify", "datawindow.selected.mouse='no'", kRefused},
                                    {"Describe", "!.Type", "!"},
                                    {"Describe", "!.band", "!"}});
}

// Opening the window runs the constructor. The background statements come first, then the display
// style, and the constructor returns the message's value.
TEST(GridCreation, ConstructorColoursThenStyles) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    f.g.var().gs_backcolor_list = "16777215";
    f.g.var().gs_backcolor_hear = "12632256";
    f.g.message->returnvalue = 5;
    f.window.open();
    std::vector<ProbeCall> expected = {{"SetRedraw", "false", "1"},
                                       {"Modify", "datawindow.color = 16777215", ""},
                                       {"Modify", "datawindow.header.color = 12632256", ""},
                                       {"SetRedraw", "true", "1"}};
    for (const ProbeCall& c : displaystyle("12632256")) expected.push_back(c);
    expect_calls(f.probe.calls, expected);
    EXPECT_EQ(grid.constructor(), 5);

    // A control without a layout still sends the two colour statements.
    GridFixture bare;
    u_dw_grid empty(bare.g);
    empty.set_probe(&bare.probe);
    empty.set_parent(&bare.window);
    bare.window.open();
    // These are only the four background calls, SetRedraw twice and the two colour statements; the
    // display style sends nothing without a layout.
    EXPECT_EQ(bare.probe.calls.size(), 4u);
}

// A grid whose hooks a test sets.
struct HookedGrid : u_dw_grid {
    using u_dw_grid::u_dw_grid;
    // veto is what ue_pre_insertrow returns; the default of 0 lets the insertion go on.
    Nullable<std::int16_t> veto = std::int16_t(0);
    // Records each row number handed to the post hook, in call order.
    std::vector<long> posted;
    Nullable<std::int16_t> ue_pre_insertrow() override { return veto; }
    void ue_post_insertrow(long al_row) override { posted.push_back(al_row); }
};

// Only a veto of 1 cancels: the result is -1, the rows stay at 3 and the post hook is not called.
// Any other veto, including -1 and NULL, inserts. At 0 the row is appended as row 4, and at 2 it
// lands at row 2.
TEST(GridInsertion, HooksAroundTheInsertion) {
    const struct {
        Nullable<std::int16_t> veto;
        long at;
        long result;
        long rows_after;
    } cases[] = {
        {std::int16_t(1), 0, -1, 3},      {std::int16_t(0), 0, 4, 4}, {std::int16_t(2), 2, 2, 4},
        {std::int16_t(-1), 0, 4, 4},      {Nullable<std::int16_t>(), 1, 1, 4},
        {std::int16_t(0), -5, -1, 3},  // a failed insertion's -1 reaches the post hook too
    };
    for (const auto& k : cases) {
        GridFixture f;
        HookedGrid grid(f.g);
        f.fill(grid, kRows);
        grid.veto = k.veto;
        EXPECT_EQ(grid.ue_insertrow(k.at), k.result);
        EXPECT_EQ(grid.row_count(), k.rows_after);
        if (equals(k.veto, Nullable<std::int16_t>(std::int16_t(1))))
            EXPECT_TRUE(grid.posted.empty());
        else
            EXPECT_EQ(grid.posted, std::vector<long>{k.result});
    }
    GridFixture f;
    HookedGrid grid(f.g);
    f.fill(grid, kRows);
    // ue_addrow appends: the new row, shown as "?", comes last, and row 4 is posted.
    grid.ue_addrow();
    EXPECT_EQ(grid.row_count(), 4);
    EXPECT_EQ(grid.posted, std::vector<long>{4});
    EXPECT_EQ(f.names(grid), "bac?");
    u_dw_grid plain(f.g);
    f.fill(plain, kRows);
    // Inserting at row 1 on a grid without hooks puts the new row first.
    EXPECT_EQ(plain.ue_insertrow(1), 1);
    EXPECT_EQ(f.names(plain), "?bac");
}

TEST(GridClick, ScrollsToTheClickedRow) {
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, {{"a", "1", 1}, {"b", "2", 2}, {"c", "3", 3}, {"d", "4", 4}, {"e", "5", 5}, {"f", "6", 6},
                  {"g", "7", 7}});
    // A header 80 high and rows 64 high leave room for three rows.
    grid.height = 80 + 3 * 64;  // three rows in view
    f.g.message->returnvalue = 9;
    // y 20 lies in the header, so no row is set. y 149 is 5 units into the second row, so row 2
    // becomes current.
    EXPECT_EQ(grid.raise_clicked(300, 20), 9);  // header
    EXPECT_EQ(grid.get_row(), 0);
    EXPECT_EQ(grid.raise_clicked(300, 80 + 64 + 5), 9);
    EXPECT_EQ(grid.get_row(), 2);
    // A click reporting row 0 leaves the current row as it was.
    grid.clicked(0, 0, 0, nullptr);
    EXPECT_EQ(grid.get_row(), 2);
    // Row 5 becomes current and the page scrolls to make row 3 the first shown, so with three rows
    // in view, rows 3 to 5 show.
    grid.clicked(0, 0, 5, nullptr);
    EXPECT_EQ(grid.get_row(), 5);
    EXPECT_EQ(grid.first_row_on_page(), 3);
    // Clicking, by pointer or directly, sends nothing through the probe.
    EXPECT_TRUE(f.probe.calls.empty());
}

// of_getuserdisplay is true for a drop-down data window, a drop-down list or a column with its
// code table on. An empty, blank or NULL name returns false before any query. Any other name costs
// two queries, even the name of no object or of a header text.
TEST(GridDisplayValues, EditStyleAndCodeTable) {
    const struct {
        Text column;
        bool shows_display_values;
        std::size_t queries;
    } cases[] = {
        {Text(std::string("")), false, 0},   {Text(std::string("  ")), false, 0}, {Text(), false, 0},
        {Text(std::string("name")), true, 2},  // drop-down data window
        {Text(std::string("remark")), true, 2},  // drop-down list
        {Text(std::string("int_flowID")), true, 2},  // code table on
        {Text(std::string("amount")), false, 2},   {Text(std::string("nosuch")), false, 2},
        {Text(std::string("amount_t")), false, 2},
    };
    for (const auto& k : cases) {
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, kRows);
        EXPECT_EQ(grid.of_getuserdisplay(k.column), k.shows_display_values) << k.column.value_or("NULL");
        EXPECT_EQ(f.probe.calls.size(), k.queries);
    }
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, kRows);
    grid.of_getuserdisplay(Text(std::string("int_flowID")));
    // The edit style is read first and the code table flag second.
    expect_calls(f.probe.calls, {{"Describe", "int_flowID.Edit.Style", "edit"},
                                 {"Describe", "int_flowID.edit.CodeTable", "yes"}});
}


// A host's grid with handlers of its own: triggering by name must reach them, not the base's.
struct HostGrid : u_dw_grid {
    using u_dw_grid::u_dw_grid;
    // Records each override as it runs, together with its arguments.
    std::vector<std::string> seen;
    void ue_background() override { seen.push_back("ue_background"); }
    Nullable<std::int16_t> ue_pre_insertrow() override {
        seen.push_back("ue_pre_insertrow");
        return std::int16_t(0);
    }
    void ue_post_insertrow(long al_row) override { seen.push_back("ue_post_insertrow " + std::to_string(al_row)); }
    long ue_key(long key, unsigned long keyflags) override {
        seen.push_back("ue_key " + std::to_string(key) + " " + std::to_string(keyflags));
        return u_dw_base::ue_key(key, keyflags);
    }
    long clicked(int xpos, int ypos, long row, const DwObject* dwo) override {
        seen.push_back("clicked " + std::to_string(xpos) + " " + std::to_string(ypos) + " " + std::to_string(row) +
                       " " + (dwo ? dwo->name : "none"));
        return u_dw_grid::clicked(xpos, ypos, row, dwo);
    }
    long constructor() override {
        seen.push_back("constructor");
        return u_dw_grid::constructor();
    }
};

// trigger_event matches names whatever their case and returns 1 when the grid has the event.
// ue_addrow runs both insertion hooks, constructor reaches the host's ue_background, and
// ue_pre_insertrow triggered alone inserts nothing.
TEST(GridEventsByName, ReachTheDerivedGridsHandlers) {
    const struct {
        const char* name;
        std::vector<Value> args;
        std::vector<std::string> seen;
        long rows_after;
    } cases[] = {
        {"ue_addrow", {}, {"ue_pre_insertrow", "ue_post_insertrow 4"}, 4},
        {"UE_INSERTROW", {Value(1)}, {"ue_pre_insertrow", "ue_post_insertrow 1"}, 4},
        {"ue_background", {}, {"ue_background"}, 3},
        {"ue_key", {Value(0x6A), Value(1)}, {"ue_key 106 1"}, 3},
        {"clicked", {Value(5), Value(90), Value(2), Value("amount")}, {"clicked 5 90 2 amount"}, 3},
        {"constructor", {}, {"constructor", "ue_background"}, 3},
        {"ue_pre_insertrow", {}, {"ue_pre_insertrow"}, 3},
    };
    for (const auto& k : cases) {
        GridFixture f;
        HostGrid grid(f.g);
        f.fill(grid, {{"b", "5", 1}, {"a", "7", 2}, {"c", "3", 3}});
        EXPECT_EQ(grid.trigger_event(k.name, k.args), 1) << k.name;
        EXPECT_EQ(grid.seen, k.seen) << k.name;
        EXPECT_EQ(grid.row_count(), k.rows_after) << k.name;
        if (std::string(k.name) == "clicked") {
            // The host's clicked passes on to u_dw_grid's, which makes the clicked row 2 current.
            EXPECT_EQ(grid.get_row(), 2);
        }
        if (std::string(k.name) == "ue_key") {
            // The host's ue_key passes on to u_dw_base's, which forwards the key and its flags to
            // the window.
            EXPECT_EQ(f.window.keys, (std::vector<std::pair<long, unsigned long>>{{0x6A, 1}}));
        }
    }
    GridFixture f;
    HostGrid grid(f.g);
    EXPECT_EQ(grid.trigger_event("ue_nosuch"), -1) << "an event the grid lacks is no error";
}

}  // namespace
}  // namespace grid_test
