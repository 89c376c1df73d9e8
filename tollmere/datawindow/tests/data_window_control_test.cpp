// The headless data window control: layout statements (Describe, Modify, create, destroy),
// sorting by columns and computed fields, expressions shown by computed fields, the place of
// rows and objects on screen, and the object model the grid classes stand on.
#include <gtest/gtest.h>

#include "tollmere/base/runtime_object.h"
#include "tollmere/datawindow/data_window_control.h"

namespace tollmere {
namespace {

// Builds the d_orders layout; the order of its five objects is the order DataWindow.Objects lists
// them in, so reordering them changes several expected answers below.
Layout orders_layout() {
    Layout l;
    l.name = "d_orders";
    // The mixed-case int_flowID is reached as int_flowID in the total expression and as int_flowid
    // in a sort, so column names are matched ignoring ASCII case.
    l.columns = {{"name", ColumnType::Text}, {"amount", ColumnType::Decimal}, {"int_flowID", ColumnType::Long}};
    // The header height is spelled in mixed case and the detail height in lower case; both are
    // read back through lower-case Describe names.
    l.attributes = {{"DataWindow.Header.Height", "80"}, {"datawindow.detail.height", "60"}};
    auto object = [](const char* type, const char* name, std::map<std::string, std::string> a) {
        return LayoutObject{type, name, std::move(a)};
    };
    // total works out per row as amount * 2 + int_flowID; l_1 is given x1 and x2 only, so Describe
    // answers "!" for its y.
    l.objects = {
        object("text", "amount_t", {{"band", "header"}, {"x", "210"}, {"y", "8"}, {"width", "301"}, {"height", "64"},
                                    {"text", "金额"}}),
        object("column", "name", {{"band", "detail"}, {"x", "0"}, {"width", "200"}, {"height", "60"},
                                  {"edit.style", "dddw"}, {"dddw.name", "d_names"}}),
        object("column", "amount", {{"band", "detail"}, {"x", "210"}, {"width", "301"}, {"height", "60"}}),
        object("compute", "total", {{"band", "detail"}, {"x", "520"}, {"width", "100"}, {"height", "60"},
                                    {"expression", "amount * 2 + int_flowID"}}),
        object("line", "l_1", {{"band", "header"}, {"x1", "0"}, {"x2", "700"}}),
    };
    return l;
}

// Members are initialised in declaration order, so registry and message must stay above dw, which
// is built from both.
struct Control {
    LayoutRegistry registry;
    // Held as a unique_ptr so tests can set returnvalue through it or reset it while the control
    // lives.
    std::unique_ptr<MessageObject> message = std::make_unique<MessageObject>();
    ControlProbe probe;
    DataWindowControl dw{registry, message};

    // d_names is registered beside d_orders because the name column is a dddw naming it;
    // get_child("NAME") later hands back a child on that layout.
    Control() {
        registry.add("app.pbl", orders_layout());
        Layout names;
        names.name = "d_names";
        names.columns = {{"name", ColumnType::Text}};
        registry.add("app.pbl", names);
        // With a header of 80 and rows of 60, a height of 400 shows rows 1 to 4 at y 80 to 319.
        dw.width = 700;
        dw.height = 400;
        dw.set_dataobject(Text(std::string("d_orders")));
        const struct {
            const char* name;
            const char* amount;
            int flow;
        } rows[] = {{"b", "5", 1}, {"a", "7", 2}, {"c", "5", 30}, {"d", "1", 4}};
        for (const auto& r : rows) {
            long row = dw.insert_row(0);
            dw.rows().set_item(row, "name", r.name);
            dw.rows().set_item(row, "amount", r.amount);
            dw.rows().set_item(row, "int_flowID", r.flow);
        }
        // The probe is attached last, so only calls made by a test body are recorded; the Describe
        // test counts on that.
        dw.set_probe(&probe);
    }
    // Concatenates the name column in current row order, e.g. "dbca" after sorting by amount
    // ascending.
    std::string names() {
        std::string out;
        for (long r = 1; r <= dw.row_count(); ++r) out += dw.rows().get_item_text(r, "name").value();
        return out;
    }
};

TEST(DataWindowDescribe, AnswersByObjectAndAttribute) {
    Control c;
    const struct {
        const char* names;
        const char* answer;
    } cases[] = {
        {"DataWindow.Objects", "amount_t\tname\tamount\ttotal\tl_1"},
        {"AMOUNT.X", "210"},
        {"amount_t.Type", "text"},
        {"amount_t.band", "header"},
        {"l_1.type", "line"},
        {"l_1.y", "!"},           // a line has no y
        {"amount.y", "0"},        // known, never set
        {"name.Edit.Style", "dddw"},
        {"amount.edit.codetable", "no"},
        {"amount.dddw.codetable", "!"},
        {"nosuch.x", "!"},
        {"amount.nosuch", "!"},
        {".x", "!"},
        {"_t.y", "!"},
        {"amount", "!"},
        {"datawindow.header.height", "80"},  // as the layout spells it
        {"datawindow.selected.mouse", "yes"},
        {"datawindow.nosuch", "!"},
        {"amount.x amount.width", "210\n301"},
    };
    for (const auto& k : cases) EXPECT_EQ(c.dw.describe(k.names), k.answer) << k.names;
    // One probe entry per describe call; entry 1 keeps the argument as the caller spelled it,
    // "AMOUNT.X".
    ASSERT_EQ(c.probe.calls.size(), std::size(cases));
    EXPECT_EQ(c.probe.calls[1], (ProbeCall{"Describe", "AMOUNT.X", "210"}));

    // A control without a dataobject: Describe gives "!", and a dataobject that is null or names a
    // missing layout returns -1 yet is still stored.
    DataWindowControl none(c.registry, c.message);
    for (const char* n : {"DataWindow.Objects", "amount.x", "datawindow.color"}) EXPECT_EQ(none.describe(n), "!");
    EXPECT_EQ(none.dataobject(), Text(std::string()));
    EXPECT_EQ(none.set_dataobject(Text()), -1);
    EXPECT_TRUE(none.dataobject().is_null());
    EXPECT_EQ(none.set_dataobject(Text(std::string("d_missing"))), -1);
    EXPECT_EQ(none.dataobject(), Text(std::string("d_missing")));
    EXPECT_EQ(none.insert_row(0), -1);
    EXPECT_NE(none.modify("datawindow.color=0"), "");
}

// Each case gets a fresh Control; statements run left to right and stop at the first that fails,
// so in the l_1.y case amount_t.y is already 12 while amount_t.border, after the failure, is never
// changed.
TEST(DataWindowModify, StatementsApplyInOrderUpToTheFirstBadOne) {
    const struct {
        const char* statements;
        bool ok;
        const char* described;  // attribute to read after it
        const char* value;
    } cases[] = {
        {"datawindow.color = 16777215", true, "datawindow.color", "16777215"},
        {"datawindow.header.color='12632256'", true, "datawindow.header.color", "12632256"},
        {"datawindow.color = ", false, "datawindow.color", "16777215"},
        {"amount_t.background.color=''", false, "amount_t.background.color", "553648127"},
        {"amount_t.background.color='red'", false, "amount_t.background.color", "553648127"},
        {"amount_t.y='10' amount_t.border=\"0\" amount_t.text='a~'b c'", true, "amount_t.text", "a'b c"},
        {"amount_t.y='12' l_1.y='10' amount_t.border='2'", false, "amount_t.y", "12"},
        {"amount_t.y='12' l_1.y='10' amount_t.border='2'", false, "amount_t.border", "0"},
        {"amount_t.x='abc'", false, "amount_t.x", "210"},
        {"amount_t.band='HEADER.1'", true, "amount_t.band", "header.1"},
        {"amount_t.band='middle'", false, "amount_t.band", "header"},
        {"nosuch.x=1", false, "DataWindow.Objects", "amount_t\tname\tamount\ttotal\tl_1"},
        {"DataWindow.Objects='x'", false, "DataWindow.Objects", "amount_t\tname\tamount\ttotal\tl_1"},
        {"total.expression='amount +'", false, "total.expression", "amount * 2 + int_flowID"},
        {"amount_t.text='unterminated", false, "amount_t.text", "金额"},
        {"= 1", false, "amount_t.y", "8"},
        {"datawindow.header.height='76' datawindow.selected.mouse='no'", true, "datawindow.selected.mouse", "no"},
        {"destroy amount_t", true, "DataWindow.Objects", "name\tamount\ttotal\tl_1"},
        {"destroy Pemrid2001_sort_d", false, "DataWindow.Objects", "amount_t\tname\tamount\ttotal\tl_1"},
    };
    for (const auto& k : cases) {
        Control c;
        const std::string answer = c.dw.modify(k.statements);
        // An empty answer means every statement applied; any text is the error.
        EXPECT_EQ(answer.empty(), k.ok) << k.statements << " -> " << answer;
        EXPECT_EQ(c.dw.describe(k.described), k.value) << k.statements;
    }
}

TEST(DataWindowModify, CreateComputeAndText) {
    Control c;
    const std::string arrow =
        "create compute(band=header alignment=\"1\" expression=\"Case ( lower(describe('datawindow.table.sort')) "
        "when 'amount a' then 'r'  when 'amount d' then 's' else '')\" border=\"0\" color=\"16711935\" x=\"210\" "
        "y=\"8\" height=\"64\" width=\"301\" name= arrow_a font.face=\"Wingdings 3\" font.height=\"-9\" "
        "font.weight=\"400\"  font.family=\"0\" font.pitch=\"2\" font.charset=\"2\" background.mode=\"1\" "
        "background.color=\"553648127\" )";
    // The arrow's expression reads the layout's sort through describe(), so its shown text changes
    // with set_sort and not with any click.
    EXPECT_EQ(c.dw.modify(arrow), "");
    EXPECT_EQ(c.dw.describe("arrow_a.type arrow_a.band arrow_a.x arrow_a.font.face arrow_a.color"),
              "compute\nheader\n210\nWingdings 3\n16711935");
    // Creating arrow_a a second time fails because the name is taken.
    EXPECT_NE(c.dw.modify(arrow), "") << "the name is taken";
    EXPECT_NE(c.dw.modify("create compute(band=header expression=\"1\" x=\"!\" name=arrow_b)"), "")
        << "a failed Describe in the position";
    // AMOUNT collides with the column amount, names ignoring case.
    EXPECT_NE(c.dw.modify("create compute(band=header expression=\"1\" x=\"1\" name=AMOUNT)"), "");
    EXPECT_NE(c.dw.modify("create column(band=header x=\"1\" name=c2)"), "");
    // The same create without its closing parenthesis is refused.
    EXPECT_NE(c.dw.modify("create compute(band=header x=\"1\" name=c3"), "");
    // A leading blank, upper-case CREATE and single-quoted or bare values are all accepted.
    EXPECT_EQ(c.dw.modify(" CREATE compute(band=detail alignment='1' expression='amount*1.5' border='0' color='0' "
                          "x='210' y='0' height='60' width='301'  moveable=0 name=amount_discount font.height='-9' "
                          "Font.Weight='700' background.mode='1') "),
              "");
    EXPECT_EQ(c.dw.modify("create text(band=Header color='0' alignment='2'  moveable=0 x='210' y='8' height='64' "
                          "width='301' text='折后' name=amount_discount_t  font.height='-9' background.mode='1') "),
              "");
    EXPECT_EQ(c.dw.describe("amount_discount_t.band amount_discount.font.weight"), "header\n700");

    // What the arrow shows follows the layout's sort, whatever clicked.
    const LayoutObject& shown = *c.dw.layout().find_object("arrow_a");
    // No sort yet, so the case falls to its else branch and shows "".
    EXPECT_EQ(c.dw.shown_text(shown, 0), "");
    // The two blanks are normalised to one, and lower() turns the sort into 'amount a', which
    // selects 'r'.
    c.dw.set_sort(Text(std::string("amount  A")));
    EXPECT_EQ(c.dw.describe("datawindow.table.sort"), "amount A");
    EXPECT_EQ(c.dw.shown_text(shown, 0), "r");
    c.dw.set_sort(Text(std::string("AMOUNT  d")));
    EXPECT_EQ(c.dw.shown_text(shown, 0), "s");
    // The key without a direction is read as ascending, giving "name A, amount A", which matches
    // no when-branch.
    c.dw.set_sort(Text(std::string("name A, amount")));
    EXPECT_EQ(c.dw.describe("datawindow.table.sort"), "name A, amount A");
    EXPECT_EQ(c.dw.shown_text(shown, 0), "");
    // Row 2 is a, with amount 7, so amount*1.5 shows 10.5.
    EXPECT_EQ(c.dw.shown_text(*c.dw.layout().find_object("amount_discount"), 2), "10.5");
    // A text object shows its text whatever the row.
    EXPECT_EQ(c.dw.shown_text(*c.dw.layout().find_object("amount_t"), 1), "金额");
}

// Keys run through the fresh buffer b5/1, a7/2, c5/30, d1/4; totals are 11, 16, 40, 6.
TEST(DataWindowSort, ColumnsAndDetailComputedFieldsStable) {
    const struct {
        const char* order;
        int rc;
        const char* names;
    } cases[] = {
        {"amount  A", 1, "dbca"},  // b and c tie at 5 and keep their order
        {"amount  D", 1, "abcd"},
        {"total  A", 1, "dbac"},   // 11, 16, 40, 6
        {"total D", 1, "cabd"},
        {"int_flowid d", 1, "cdab"},
        {"", 1, "bacd"},
        {"nosuch A", -1, "bacd"},
        {"amount X", -1, "bacd"},
        {"amount_t A", -1, "bacd"},  // a header text is no sort key
    };
    for (const auto& k : cases) {
        Control c;
        EXPECT_EQ(c.dw.set_sort(Text(std::string(k.order))), k.rc) << k.order;
        // sort() runs even after a refused set_sort; the unchanged "bacd" shows the order was left
        // alone.
        c.dw.sort();
        EXPECT_EQ(c.names(), k.names) << k.order;
    }
    Control c;
    EXPECT_EQ(c.dw.set_sort(Text()), -1);
    // A null sort is recorded with an empty argument and -1.
    EXPECT_EQ(c.probe.calls.back(), (ProbeCall{"SetSort", "", "-1"}));
}

// Row under y is 1 + (y - 80) / 60 while y < 320: y 145 gives row 2, y 319 row 4; past the last
// row the row is 0 and the band empty.
TEST(DataWindowPlace, RowsBandsAndTheObjectUnderThePointer) {
    Control c;
    // header 0-79, rows of 60 from 80; the control is 400 high: rows 1 to 4 fit within 320.
    const struct {
        long x, y;
        long row;
        const char* name;
        const char* band;
    } cases[] = {
        {300, 20, 0, "amount_t", "header"},
        {100, 20, 0, "datawindow", "header"},
        {300, 80, 1, "amount", "detail"},
        {10, 145, 2, "name", "detail"},
        {550, 319, 4, "total", "detail"},
        {550, 330, 0, "datawindow", ""},
    };
    for (const auto& k : cases) {
        auto hit = c.dw.hit_test(k.x, k.y);
        ASSERT_TRUE(hit.dwo.has_value());
        EXPECT_EQ(hit.row, k.row) << k.x << "," << k.y;
        EXPECT_EQ(hit.dwo->name, k.name) << k.x << "," << k.y;
        EXPECT_EQ(hit.dwo->band, k.band);
    }
    // x runs from 0 to 699 for a width of 700; both 700 and -1 hit nothing.
    EXPECT_FALSE(c.dw.hit_test(700, 10).dwo.has_value());
    EXPECT_FALSE(c.dw.hit_test(-1, 10).dwo.has_value());
    EXPECT_EQ(c.dw.object_named("AMOUNT")->x, "210");

    // 200 - 80 leaves 120, room for two rows of 60.
    c.dw.height = 200;  // room for two rows
    // Scrolling to row 4 makes it current, and the page starts at row 3 so that rows 3 and 4 fill
    // it; y 85 then lands on row 3.
    EXPECT_EQ(c.dw.scroll_to_row(4), 1);
    EXPECT_EQ(c.dw.get_row(), 4);
    EXPECT_EQ(c.dw.first_row_on_page(), 3);
    EXPECT_EQ(c.dw.hit_test(10, 85).row, 3);
    // Row 9 is past the end: the call still returns 1, but the current row stays at the last, 4;
    // row 0 returns -1.
    EXPECT_EQ(c.dw.scroll_to_row(9), 1);
    EXPECT_EQ(c.dw.get_row(), 4);
    EXPECT_EQ(c.dw.scroll_to_row(0), -1);
    EXPECT_EQ(c.dw.scroll_to_row(1), 1);
    EXPECT_EQ(c.dw.first_row_on_page(), 1);

    DataWindowChild* child = nullptr;
    // amount has no drop-down, so there is no child; NAME finds the dddw ignoring case.
    EXPECT_EQ(c.dw.get_child("amount", child), -1);
    EXPECT_EQ(c.dw.get_child("NAME", child), 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->dataobject(), Text(std::string("d_names")));
    // The child's first insert returns 1, so it starts without rows.
    EXPECT_EQ(child->insert_row(0), 1);
}

TEST(DataWindowPlace, PartScrolledRowsAndTheCurrentCell) {
    Control c;
    c.dw.height = 200;  // room for two rows of 60 under the 80-unit header
    EXPECT_EQ(c.dw.rows_per_page(), 2);
    // Four rows take 240; 240 minus the 120 shown leaves a range of 120.
    EXPECT_EQ(c.dw.scroll_range(), 120) << "rows 3 and 4 whole at the bottom";
    // At 90, row 2, which spans 60 to 119 of the rows, is first on the page; its top is 80 + 60 -
    // 90 = 50.
    c.dw.set_scroll_position(90);  // row 2 shows its lower half
    EXPECT_EQ(c.dw.first_row_on_page(), 2);
    const auto places = c.dw.places();
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[1].row, 2);
    EXPECT_EQ(places[1].top, 50) << "above the header's bottom";
    // y 60 lies on row 2's upper part, but the header is drawn over it and wins the hit.
    EXPECT_EQ(c.dw.hit_test(300, 60).dwo->band, "header") << "the header stays on top of a part row";
    EXPECT_EQ(c.dw.hit_test(300, 85).row, 2);
    // Positions are clamped into 0 to 120.
    c.dw.set_scroll_position(1000);
    EXPECT_EQ(c.dw.scroll_position(), 120);
    c.dw.set_scroll_position(-5);
    EXPECT_EQ(c.dw.scroll_position(), 0);

    // A click makes the row and the column under it current; a click event answering 1 keeps them.
    EXPECT_EQ(c.dw.get_column_name(), "");
    // Scroll is back at 0, so y 150 gives row 1 + 70 / 60 = 2, and x 300 lies on amount (210 to
    // 510).
    c.dw.raise_clicked(300, 150);
    EXPECT_EQ(c.dw.get_row(), 2);
    EXPECT_EQ(c.dw.get_column_name(), "amount");
    // An event answer of 1 makes the click at (50, 90) leave row and column as they were.
    c.message->returnvalue = 1;
    c.dw.raise_clicked(50, 90);
    EXPECT_EQ(c.dw.get_row(), 2);
    EXPECT_EQ(c.dw.set_column("total"), -1) << "a computed field is no column";
    EXPECT_EQ(c.dw.set_column("NAME"), 1);
    EXPECT_EQ(c.dw.get_column_name(), "name");
    // Deleting from the bottom keeps the numbers of the rows still to delete; once row 2, the
    // current one, is gone, the current row drops to 1.
    c.dw.rows().delete_row(4);
    c.dw.rows().delete_row(3);
    c.dw.rows().delete_row(2);
    EXPECT_EQ(c.dw.get_row(), 1) << "never past the last row";
}

TEST(DataWindowExpressions, RowNumberAndSumOverTheRows) {
    Control c;
    EXPECT_EQ(c.dw.modify("create compute(band=detail x=0 y=0 width=50 height=60 name=row_no expression=\"getrow()\") "
                          "create compute(band=footer x=0 y=0 width=50 height=60 name=flows "
                          "expression=\"sum(if(amount = 5, int_flowID, 0))\")"),
              "");
    const LayoutObject& row_no = *c.dw.layout().find_object("row_no");
    // getrow() gives the row being shown, and "" when shown for row 0.
    EXPECT_EQ(c.dw.shown_text(row_no, 3), "3");
    EXPECT_EQ(c.dw.shown_text(row_no, 0), "") << "outside the rows";
    // sum adds int_flowID over rows whose amount is 5: b gives 1 and c gives 30, for 31.
    EXPECT_EQ(c.dw.shown_text(*c.dw.layout().find_object("flows"), 0), "31");
    // Row 1 is b; a NULL amount makes amount = 5 not true, so only c's 30 is left.
    c.dw.rows().set_item(1, "amount", Value());
    EXPECT_EQ(c.dw.shown_text(*c.dw.layout().find_object("flows"), 0), "30") << "a NULL comparison is not true";
}

// Events of a control: the default result and the pointer turned into row and dwo.
struct RecordingControl : DataWindowControl {
    using DataWindowControl::DataWindowControl;
    std::vector<std::string> seen;
    // Each overridden event appends its name, so seen shows the order the window raised them in.
    void create() override { seen.push_back("create"); }
    long constructor() override {
        seen.push_back("constructor");
        return 0;
    }
    void destroy() override { seen.push_back("destroy"); }
    // Records the row and the dwo name, or "none" without one, and returns the control's default
    // event result.
    long doubleclicked(int, int, long row, const DwObject* dwo) override {
        seen.push_back("doubleclicked " + std::to_string(row) + " " + (dwo ? dwo->name : "none"));
        return default_event_result();
    }
};

struct KeyWindow : Window {
    std::vector<std::pair<long, unsigned long>> keys;
    // Records each key with its flags; trigger_event answers 1 when a handler like this one
    // exists.
    Nullable<long> key(long key, unsigned long keyflags) override {
        keys.emplace_back(key, keyflags);
        return 0;
    }
};

TEST(RuntimeObjects, ParentsValidityAndEvents) {
    LayoutRegistry registry;
    std::unique_ptr<MessageObject> message = std::make_unique<MessageObject>();
    KeyWindow window;
    Container tab(ObjectType::Tab), page(ObjectType::TabPage);
    RecordingControl dw(registry, message);
    // Builds window, tab, page, control; parenting the tab under its own child page would form a
    // cycle and is refused, as is a window parenting itself.
    EXPECT_EQ(tab.set_parent(&window), 1);
    EXPECT_EQ(page.set_parent(&tab), 1);
    EXPECT_EQ(dw.set_parent(&page), 1);
    EXPECT_EQ(tab.set_parent(&page), -1) << "no cycles";
    EXPECT_EQ(window.set_parent(&window), -1);
    EXPECT_EQ(tab.get_parent(), &window);

    // Opening the window reaches the control nested two levels down, which sees create before
    // constructor.
    window.open();
    EXPECT_EQ(dw.seen, (std::vector<std::string>{"create", "constructor"}));

    // Event names ignore case, and the two values arrive as key and flags.
    EXPECT_EQ(window.trigger_event("KEY", {Value(65), Value(2)}), 1);
    EXPECT_EQ(window.keys, (std::vector<std::pair<long, unsigned long>>{{65, 2}}));
    Window plain;
    EXPECT_EQ(plain.trigger_event("key", {Value(65), Value(0)}), -1) << "no handler, no error";
    EXPECT_EQ(tab.trigger_event("ue_nosuch"), -1);

    // With returnvalue 7, both key and the clicked event return 7; once the message object is
    // reset, key returns 0.
    message->returnvalue = 7;
    EXPECT_EQ(dw.key(13, 0), 7);
    EXPECT_EQ(dw.raise_clicked(5, 5), 7);
    message.reset();
    EXPECT_EQ(dw.key(13, 0), 0);

    // Destroying the window destroys the page and control under it: destroy is recorded last,
    // references turn invalid, the parent is cleared and events on the window return -1.
    ObjectRef ref(&page);
    window.destroy_object();
    EXPECT_EQ(dw.seen.back(), "destroy");
    EXPECT_FALSE(ref.is_valid());
    EXPECT_FALSE(dw.is_valid());
    EXPECT_EQ(dw.get_parent(), nullptr);
    EXPECT_EQ(dw.set_parent(&window), -1);
    EXPECT_EQ(window.trigger_event("key", {Value(1), Value(0)}), -1);
    {
        Container gone(ObjectType::UserObject);
        ref = ObjectRef(&gone);
        EXPECT_TRUE(ref.is_valid());
    }
    EXPECT_FALSE(ref.is_valid());
}

}  // namespace
}  // namespace tollmere
