// The Qt view of a grid, offscreen: a double click on the amount header sorts ascending and
// draws the up triangle over the column, a second one descending with the down triangle; a key
// typed into the grid reaches the window's key handler.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "tollmere/grid/tests/grid_fixture.h"
#include "tollmere/qt/data_window_view.h"
#include "tollmere/qt/tests/qt_application.h"
#include "tollmere/runtime/layout_units.h"

namespace grid_test {
namespace {

void double_click(QWidget& view, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &release);
    QApplication::sendEvent(&view, &twice);
    QApplication::sendEvent(&view, &release);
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

TEST(GridView, TypedKeysReachTheWindow) {
    testing_support::qt_application();
    GridFixture f;
    u_dw_grid grid(f.g);
    f.fill(grid, {{"b", "5", 1}});
    DataWindowView view(grid);
    view.show();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(&view, &a);
    QApplication::sendEvent(&view, &f5);
    EXPECT_EQ(f.window.keys, (std::vector<std::pair<long, unsigned long>>{{0x41, 0}, {0x74, 3}}));
}

}  // namespace
}  // namespace grid_test
