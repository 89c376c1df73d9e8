// The Qt view of a grid, offscreen: a double click on the amount header sorts ascending and
// draws the up triangle over the column, a second one descending with the down triangle; keys
// typed into the grid or a cell's editor reach the window's key handler once, as virtual-key
// codes; rows are fitted inside the border, and a hundred rows are reached whole by the wheel,
// the page keys, End and Home and by clicks on half-shown rows; texts keep off their cells' sides.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <functional>

#include "testing/tollmere/grid/grid_fixture.h"
#include "tollmere/datawindow/layout_look.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/qt/data_window_view.h"
#include "tollmere/qt/tests/qt_application.h"

namespace grid_test {
namespace {

// One mouse event of the left button at `at`; `buttons` are those held after it.
void mouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

void click(QWidget& view, QPoint at) {
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// As Qt delivers a double click: a click, then the second press as a double click and its release.
void double_click(QWidget& view, QPoint at) {
    click(view, at);
    mouse(view, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The triangles drawn in the header, with where.
std::vector<DataWindowView::DrawnText> arrows(DataWindowView& view) {
    view.grab();  // paints
    std::vector<DataWindowView::DrawnText> out;
    for (const auto& d : view.drawn())
        if (d.text == QString(QChar(0x25B2)) || d.text == QString(QChar(0x25BC))) out.push_back(d);
    return out;
}

TEST(GridView, DoubleClickOnTheHeaderSortsAndDrawsTheArrow) {
    testing_support::qt_application();
    GridFixture f;
    u_dw_grid grid(f.g);
    grid.width = 1200;
    f.fill(grid, {{"b", "5", 1}, {"a", "7", 2}, {"c", "3", 3}});
    f.g.var().gs_backcolor_list = "16777215";
    f.g.var().gs_backcolor_hear = "12632256";
    f.window.open();
    DataWindowView view(grid);
    view.show();
    EXPECT_TRUE(arrows(view).empty());

    const QPoint amount_header(units_to_pixels(300), units_to_pixels(40));
    double_click(view, amount_header);
    EXPECT_EQ(f.names(grid), "cba");
    auto drawn = arrows(view);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, QString(QChar(0x25B2)));
    const QRect over_amount(QPoint(units_to_pixels(210), units_to_pixels(10)),
                            QPoint(units_to_pixels(511) - 1, units_to_pixels(74) - 1));
    EXPECT_EQ(drawn[0].rect, over_amount) << "over the amount column, at its header's y";

    double_click(view, amount_header);
    EXPECT_EQ(f.names(grid), "abc");
    drawn = arrows(view);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, QString(QChar(0x25BC)));
    EXPECT_EQ(drawn[0].rect, over_amount);

    // The rows are drawn in their new order.
    std::vector<QString> names;
    for (const auto& d : view.drawn())
        if (d.object == "name") names.push_back(d.text);
    EXPECT_EQ(names, (std::vector<QString>{"a", "b", "c"}));
}

void key(QWidget& view, int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, qt_key, modifiers);
    QApplication::sendEvent(&view, &press);
}

void wheel_down(QWidget& view) {
    const QPointF at(20, 60);
    QWheelEvent turn(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &turn);
}

// A key as Qt reports it, and the code and flags of the window's one key event for it.
struct KeyCase {
    int qt_key;
    Qt::KeyboardModifiers modifiers;
    long code;
    unsigned long flags;
};

TEST(GridView, KeysReachTheWindowAsVirtualKeyCodes) {
    testing_support::qt_application();
    // One key of each group a point-of-sale keyboard has.
    const KeyCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41, 0},
        {Qt::Key_Z, Qt::ShiftModifier, 0x5A, 1},
        {Qt::Key_7, Qt::NoModifier, 0x37, 0},
        {Qt::Key_7, Qt::KeypadModifier, 0x67, 0},  // VK_NUMPAD7
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A, 0},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 0x38, 1},  // Shift+8 on the main keyboard
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D, 0},
        {Qt::Key_Period, Qt::KeypadModifier, 0x6E, 0},
        {Qt::Key_Slash, Qt::KeypadModifier, 0x6F, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 0},
        {Qt::Key_Period, Qt::NoModifier, 0xBE, 0},
        {Qt::Key_Minus, Qt::NoModifier, 0xBD, 0},
        {Qt::Key_Comma, Qt::NoModifier, 0xBC, 0},
        {Qt::Key_Plus, Qt::ShiftModifier, 0xBB, 1},
        {Qt::Key_Equal, Qt::NoModifier, 0xBB, 0},
        {Qt::Key_F1, Qt::NoModifier, 0x70, 0},
        {Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, 0x74, 3},
        {Qt::Key_F13, Qt::NoModifier, 0x7C, 0},
        {Qt::Key_F24, Qt::ControlModifier, 0x87, 2},
        {Qt::Key_F25, Qt::NoModifier, 0, 0},  // named in the table: no code past F24
        {Qt::Key_Return, Qt::NoModifier, 0x0D, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B, 0},
        {Qt::Key_Delete, Qt::NoModifier, 0x2E, 0},
        {Qt::Key_Down, Qt::NoModifier, 0x28, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 0x22, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 0x24, 0},
    };
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, {{"b", "5", 1}});
    DataWindowView view(grid);
    view.show();
    for (const auto& k : cases) {
        f.window.keys.clear();
        key(view, k.qt_key, k.modifiers);
        EXPECT_EQ(f.window.keys, (std::vector<std::pair<long, unsigned long>>{{k.code, k.flags}}))
            << "Qt key 0x" << std::hex << k.qt_key;
    }
}

// Whether the row is drawn whole between the header and the view's bottom border, in pixels.
bool drawn_whole(const DataWindowControl& grid, const DataWindowView& view, long row) {
    const long inside = view.height() - 2 * view.border_width();
    for (const BandPlace& p : grid.places())
        if (p.band == "detail" && p.row == row)
            return p.top >= kGridHeaderHeight && units_to_pixels(p.top + p.height) <= inside;
    return false;
}

std::vector<std::tuple<const char*, const char*, int>> same_rows(int count) {
    return std::vector<std::tuple<const char*, const char*, int>>(count, {"r", "1", 1});
}

// A grid of the default size (686 x 392; header 76 and rows 64 high once constructed) holding
// a hundred rows: four rows whole on the page, the fifth in part.
struct HundredRows {
    HundredRows() {
        f.fill(grid, same_rows(100));
        f.window.open();
        view.show();
    }
    bool whole_on_page(long row) const { return drawn_whole(grid, view, row); }
    // A point in the view over the amount column, `units` below the top of the rows.
    QPoint rows_point(long units) const {
        const int border = view.border_width();
        return {int(units_to_pixels(300)) + border, int(units_to_pixels(76 + units)) + border};
    }
    QApplication& qt = testing_support::qt_application();  // before any widget
    GridFixture f;
    u_dw_grid grid{f.g};
    DataWindowView view{grid};
};

TEST(GridView, ScrollBarOnlyWhenTheRowsDoNotFit) {
    testing_support::qt_application();
    GridFixture f;
    u_dw_grid few(f.g);
    f.fill(few, {{"a", "1", 1}, {"b", "2", 2}, {"c", "3", 3}, {"d", "4", 4}});
    f.window.open();
    DataWindowView view(few);
    view.show();
    EXPECT_FALSE(view.scroll_bar()->isVisible()) << "four rows fit in 316 units";
    few.insert_row(0);  // the fifth does not
    view.reload();
    EXPECT_TRUE(view.scroll_bar()->isVisible());
    EXPECT_EQ(view.scroll_bar()->maximum(), few.scroll_range());
    EXPECT_EQ(few.scroll_range(), 64) << "the last page ends on the fifth row's bottom";
    EXPECT_EQ(few.border_style, BorderStyle::Lowered);
    EXPECT_EQ(view.border_width(), 2);
}

// At each height the bar shows exactly when some row could not be seen whole inside the border,
// and End, PageDown and Up bring the row they make current whole into sight.
TEST(GridView, RowsFitInsideTheBorder) {
    testing_support::qt_application();
    const struct {
        long height;
        BorderStyle border;
        int rows;
        bool bar;
    } cases[] = {
        // Ten rows of 64 under the header of 76 need 716 units; a shaded border takes 2 pixels
        // a side, a line 1.
        {720, BorderStyle::Lowered, 9, false},
        {720, BorderStyle::Lowered, 10, true},
        {730, BorderStyle::Lowered, 10, true},
        {735, BorderStyle::Lowered, 10, false},
        {720, BorderStyle::Box, 10, true},
        {730, BorderStyle::Box, 10, false},
        {720, BorderStyle::Lowered, 60, true},
        {392, BorderStyle::Lowered, 4, false},
        {392, BorderStyle::Lowered, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " units, " << c.rows << " rows, "
                                        << (c.border == BorderStyle::Box ? "line" : "shaded") << " border");
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, same_rows(c.rows));
        f.window.open();
        grid.height = c.height;
        grid.border_style = c.border;
        DataWindowView view(grid);
        view.show();
        EXPECT_EQ(view.scroll_bar()->isVisible(), c.bar);
        long whole = 0;
        for (long row = 1; row <= c.rows; ++row) whole += drawn_whole(grid, view, row);
        EXPECT_EQ(whole == c.rows, !c.bar) << whole << " rows whole on the first page";

        key(view, Qt::Key_End);
        EXPECT_EQ(grid.get_row(), c.rows);
        EXPECT_TRUE(drawn_whole(grid, view, c.rows));
        EXPECT_EQ(view.scroll_bar()->value(), grid.scroll_position());
        key(view, Qt::Key_Up);
        EXPECT_TRUE(drawn_whole(grid, view, c.rows - 1));

        key(view, Qt::Key_Home);
        key(view, Qt::Key_PageDown);
        if (c.bar) {
            EXPECT_EQ(grid.get_row(), 1 + whole) << "a page is the rows seen whole";
        }
        EXPECT_TRUE(drawn_whole(grid, view, grid.get_row()));
    }
}

TEST(GridView, WheelReachesTheLastRowAndLeavesTheCurrentRow) {
    HundredRows h;
    h.grid.scroll_to_row(2);
    int turns = 0;
    while (!h.whole_on_page(100) && turns < 100) {
        wheel_down(h.view);
        ++turns;
    }
    EXPECT_TRUE(h.whole_on_page(100));
    EXPECT_EQ(turns, 32) << "three rows a notch";
    EXPECT_EQ(h.grid.get_row(), 2);
    EXPECT_EQ(h.view.scroll_bar()->value(), h.grid.scroll_position());
    EXPECT_EQ(h.grid.scroll_position(), h.grid.scroll_range());
}

TEST(GridView, PageDownAndEndReachTheLastRowAndHomeComesBack) {
    HundredRows h;
    h.grid.scroll_to_row(1);
    int presses = 0;
    while (h.grid.get_row() < 100 && presses < 100) {
        key(h.view, Qt::Key_PageDown);
        ++presses;
        ASSERT_TRUE(h.whole_on_page(h.grid.get_row())) << "after " << presses;
    }
    EXPECT_EQ(presses, 25) << "four rows a page";
    EXPECT_EQ(h.grid.first_row_on_page(), 97);

    key(h.view, Qt::Key_Home);
    EXPECT_EQ(h.grid.get_row(), 1);
    EXPECT_EQ(h.grid.scroll_position(), 0);
    EXPECT_EQ(h.view.scroll_bar()->value(), 0);
    key(h.view, Qt::Key_End);
    EXPECT_EQ(h.grid.get_row(), 100);
    EXPECT_TRUE(h.whole_on_page(100));
    key(h.view, Qt::Key_PageUp);
    EXPECT_EQ(h.grid.get_row(), 96);
    EXPECT_TRUE(h.whole_on_page(96));
    key(h.view, Qt::Key_Up);
    EXPECT_EQ(h.grid.get_row(), 95);
    EXPECT_TRUE(h.whole_on_page(95));
    key(h.view, Qt::Key_Down);
    EXPECT_EQ(h.grid.get_row(), 96);
}

TEST(GridView, ClicksBringHalfShownRowsIntoViewEitherWay) {
    HundredRows h;
    // The user drags the thumb to halfway through row 6: its lower half shows at the top.
    h.view.scroll_bar()->setValue(5 * 64 + 32);
    EXPECT_EQ(h.grid.scroll_position(), 5 * 64 + 32);
    EXPECT_EQ(h.grid.first_row_on_page(), 6);
    EXPECT_FALSE(h.whole_on_page(6));

    click(h.view, h.rows_point(10));  // on the half of row 6 that shows
    EXPECT_EQ(h.grid.get_row(), 6);
    EXPECT_TRUE(h.whole_on_page(6));
    EXPECT_EQ(h.grid.scroll_position(), 5 * 64) << "up by half a row";
    EXPECT_EQ(h.view.scroll_bar()->value(), 5 * 64);

    click(h.view, h.rows_point(4 * 64 + 10));  // the fifth row of the page, cut at the bottom
    EXPECT_EQ(h.grid.get_row(), 10);
    EXPECT_TRUE(h.whole_on_page(10));
    EXPECT_EQ(h.grid.first_row_on_page(), 7);
}

// Every cell edited by a line, as a host window might do it.
struct LineEditing : CellEditing {
    QWidget* editor(long, const std::string&, QWidget* parent) override { return new QLineEdit(parent); }
};

TEST(GridView, KeysTypedIntoACellEditorReachTheWindowAndTabWalksTheColumns) {
    HundredRows h;
    LineEditing lines;
    h.view.set_cell_editing(&lines);
    click(h.view, h.rows_point(64 + 10));  // row 2, where remark lies over amount
    EXPECT_EQ(h.grid.get_row(), 2);
    EXPECT_EQ(h.grid.get_column_name(), "remark");
    auto* line = qobject_cast<QLineEdit*>(h.view.cell_editor());
    ASSERT_NE(line, nullptr);

    h.f.window.keys.clear();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(line, &a);
    EXPECT_EQ(line->text(), "a") << "the editor still gets its key";
    key(*line, Qt::Key_Down);
    EXPECT_EQ(h.grid.get_row(), 3) << "Down leaves the cell for the next row";
    key(*h.view.cell_editor(), Qt::Key_Tab);
    EXPECT_EQ(h.grid.get_column_name(), "int_flowID");
    key(*h.view.cell_editor(), Qt::Key_Tab);
    EXPECT_EQ(h.grid.get_column_name(), "int_flowID") << "the last column stays";
    key(*h.view.cell_editor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(h.grid.get_column_name(), "remark");
    EXPECT_EQ(h.f.window.keys,
              (std::vector<std::pair<long, unsigned long>>{{0x41, 0}, {0x28, 0}, {0x09, 0}, {0x09, 0}, {0x09, 1}}));
}

// Every cell edited by one kind of widget.
struct OneKindEditing : CellEditing {
    explicit OneKindEditing(std::function<QWidget*(QWidget*)> make) : make(std::move(make)) {}
    QWidget* editor(long, const std::string&, QWidget* parent) override { return make(parent); }
    std::function<QWidget*(QWidget*)> make;
};

// Keys an editor uses and keys it leaves to its parent (Return, Enter, Escape, F2, F9, Insert)
// are one key event each: a window that confirms on Return must not confirm twice.
TEST(GridView, EachKeyThroughACellEditorIsOneKeyEvent) {
    const KeyCase keys[] = {
        {Qt::Key_Return, Qt::NoModifier, 0x0D, 0}, {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B, 0}, {Qt::Key_F2, Qt::NoModifier, 0x71, 0},
        {Qt::Key_F9, Qt::ShiftModifier, 0x78, 1},  {Qt::Key_Insert, Qt::NoModifier, 0x2D, 0},
        {Qt::Key_A, Qt::NoModifier, 0x41, 0},      {Qt::Key_Backspace, Qt::NoModifier, 0x08, 0},
        {Qt::Key_Down, Qt::NoModifier, 0x28, 0},
    };
    const std::pair<const char*, std::function<QWidget*(QWidget*)>> editors[] = {
        {"line", [](QWidget* parent) { return new QLineEdit(parent); }},
        {"check box", [](QWidget* parent) { return new QCheckBox(parent); }},
        {"list",
         [](QWidget* parent) {
             auto* box = new QComboBox(parent);
             box->addItems({"a", "b"});
             return box;
         }},
    };
    for (const auto& [kind, make] : editors) {
        HundredRows h;
        OneKindEditing editing(make);
        h.view.set_cell_editing(&editing);
        click(h.view, h.rows_point(64 + 10));
        for (const auto& k : keys) {
            ASSERT_NE(h.view.cell_editor(), nullptr) << kind;
            h.f.window.keys.clear();
            key(*h.view.cell_editor(), k.qt_key, k.modifiers);
            EXPECT_EQ(h.f.window.keys, (std::vector<std::pair<long, unsigned long>>{{k.code, k.flags}}))
                << kind << ", Qt key 0x" << std::hex << k.qt_key;
        }
        EXPECT_EQ(h.grid.get_row(), 3) << kind << ": only Down moved";
    }
}

// The columns of dark pixels that a drawn text's ink covers inside its box.
std::pair<int, int> ink_columns(const QImage& image, const QRect& box) {
    int first = -1, last = -1;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(GridView, TextsKeepAMarginFromTheirCellsSidesAndTheirAlignment) {
    testing_support::qt_application();
    const struct {
        const char* alignment;
        const char* name;
    } cases[] = {{"0", "left"}, {"1", "right"}, {"2", "centred"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        u_dw_grid grid(f.g);
        grid.width = 1200;
        f.fill(grid, {{"b", "12345", 1}});
        f.window.open();
        ASSERT_EQ(grid.modify(std::string("total.alignment = ") + c.alignment), "");
        DataWindowView view(grid);
        view.show();
        const QImage image = view.grab().toImage();
        QRect box;
        for (const auto& d : view.drawn())
            if (d.object == "total") box = d.rect.translated(view.border_width(), view.border_width());
        ASSERT_FALSE(box.isEmpty());
        const auto [first, last] = ink_columns(image, box);
        ASSERT_GE(first, 0) << "the total is drawn";
        const int before = first - box.left(), after = box.right() - last;
        switch (*c.alignment) {
            case '0': EXPECT_TRUE(before >= 3 && before <= 5) << before; break;
            case '1': EXPECT_TRUE(after >= 3 && after <= 5) << after; break;
            default: EXPECT_LE(std::abs(before - after), 2) << before << " " << after;
        }
    }
}

// A text is drawn in the font the runtime reads for every painter of a layout, also for a
// height in layout units; its rows' band alone is painted, as a paint's step.
TEST(GridView, TextsTakeTheFontEveryPainterReads) {
    testing_support::qt_application();
    const struct {
        const char* height;
        double points;
    } cases[] = {{"-12", 12.0}, {"64", 10.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        GridFixture f;
        u_dw_grid grid(f.g);
        f.fill(grid, {{"b", "12345", 1}});
        f.window.open();
        ASSERT_EQ(grid.modify(std::string("total.font.height = ") + c.height), "");
        ASSERT_EQ(grid.modify("total.font.weight = 700"), "");
        DataWindowView view(grid);
        QImage image(view.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        for (const BandPlace& place : grid.places())
            if (place.band == "detail") view.paint_band(painter, place);
        painter.end();

        const LetteredLook look =
            decode_lettered([&](const std::string& name) { return grid.describe_unrecorded("total." + name); });
        EXPECT_DOUBLE_EQ(look.font.points, c.points);
        const DataWindowView::DrawnText* total = nullptr;
        for (const auto& d : view.drawn())
            if (d.object == "total") total = &d;
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->text, "24689");
        EXPECT_DOUBLE_EQ(total->font.pointSizeF(), look.font.points);
        EXPECT_TRUE(total->font.bold());
        EXPECT_TRUE(look.font.bold());
    }
}

}  // namespace
}  // namespace grid_test
