// The settings editor's window, drawn offscreen: a terminal added, typed in and saved through
// the buttons and the grid's cell editors reaches the database, the footer counts the foremen
// in a box drawn whole, and a message box from the sink is a real modal box.
#include "tollmere/qt/terminal_printer_editor_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"
#include "testing/test_database.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_plane.h"
#include "tollmere/qt/data_window_view.h"
#include "tollmere/qt/qt_message_sink.h"
#include "tollmere/qt/qt_text.h"
#include "tollmere/qt/tests/qt_application.h"

namespace tollmere {
namespace {

// Each test gets a fresh temporary directory, a SQLite database holding only the schema, a fake
// clock and a sink that records message boxes, all wired through Runtime into Globals. Members are
// built in declaration order: the database needs dir's path, and g needs runtime.
class EditorWindow : public ::testing::Test {
protected:
    // Makes the process's QApplication once for the suite, before any widget; the shared
    // environment deletes it when the tests end.
    static void SetUpTestSuite() { testing_support::qt_application(); }
    void SetUp() override {
        // Seeds one terminal, number 1, marked as foreman, so the editor opens with one row and a
        // foreman count of 1.
        database.exec("insert into mesk_sys_plane (group_no, plane, foreman) values ('1', '1', 'Y');");
        // Points CUPS_SERVER at a socket path inside the test's temporary directory.
        no_scheduler.set((dir / "no-scheduler.sock").string());
        g.create_gvar();
        frame_test::use_database(g.sqlca, database);
        // ASSERT in SetUp ends the test here if the connection fails, before any window is opened.
        ASSERT_EQ(g.sqlca.connect(), 0);
    }
    // Every row as "plane vch_cdtflag vch_com vch_com_print foreman", in GBK like the literals.
    std::vector<std::string> stored() {
        std::vector<std::string> rows;
        // The query yields one column per row, so row[0] holds the whole line. ifnull turns NULL
        // into '-', so "1 - - - Y" is the seeded terminal with none of the three settings.
        for (const auto& row : database.rows("select plane || ' ' || ifnull(vch_cdtflag, '-') || ' ' || "
                                             "ifnull(vch_com, '-') || ' ' || ifnull(vch_com_print, '-') || ' ' || "
                                             "foreman from mesk_sys_plane order by int_id"))
            rows.push_back(utf8_to_gbk(row[0]));
        return rows;
    }
    // Clicks the middle of a cell of the grid, as a user would.
    static void click_cell(DataWindowView& grid, DataWindowControl& control, long row, const char* column) {
        // Looks the column's geometry up by name in the grid's column list; the last entry with
        // that name wins.
        const GridColumn* c = nullptr;
        for (const GridColumn& each : plane_grid_columns())
            if (std::string(each.column) == column) c = &each;
        ASSERT_NE(c, nullptr);
        // Stays -1 when no detail band is placed for the row, that is, when the row is scrolled
        // off the page.
        long top = -1;
        for (const BandPlace& p : control.places())
            if (p.band == "detail" && p.row == row) top = p.top;
        ASSERT_GE(top, 0) << "row " << row << " is on the page";
        // Pixel point at the column's horizontal middle and 40 layout units below the row's top,
        // shifted by the border because places are measured inside it.
        const QPoint at(int(units_to_pixels(c->x + c->width / 2)) + grid.border_width(),
                        int(units_to_pixels(top + 40)) + grid.border_width());
        QMouseEvent press(QEvent::MouseButtonPress, at, grid.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&grid, &press);
    }
    // What the grid drew for an object on its last paint, top to bottom.
    static std::vector<QString> drawn(DataWindowView& grid, const char* object) {
        // grab() forces a paint, so drawn() reflects the current rows and not an earlier paint.
        grid.grab();
        std::vector<QString> out;
        for (const auto& d : grid.drawn())
            if (d.object == object) out.push_back(d.text);
        return out;
    }

    testing_support::TempDir dir;
    testing_support::ScopedEnv no_scheduler{"CUPS_SERVER"};
    testing_support::TestDatabase database{testing_support::Engine::SQLite, dir.path(),
                                           testing_support::Contents::Schema};
    FakeClock clock;
    CapturingMessageSink boxes;
    Runtime runtime{clock, boxes};
    Globals g{runtime};
};

TEST_F(EditorWindow, AddedTerminalIsSavedThroughTheGrid) {
    w_tollmere window(g);
    std::unique_ptr<TerminalPrinterEditorView> view;
    window.set_view([&](w_tollmere& w) { view = std::make_unique<TerminalPrinterEditorView>(w); });
    window.open();
    ASSERT_NE(view, nullptr);
    view->show();
    DataWindowView& grid = *view->grid();
    DataWindowControl& control = window.editor().control();
    EXPECT_EQ(drawn(grid, "plane_t"), std::vector<QString>{qt_text("点菜机号")});
    EXPECT_EQ(drawn(grid, "foreman_count"), std::vector<QString>{"1"});
    // Compared against the height inside both borders, so a frame reaching into the bottom border
    // fails.
    for (const auto& d : grid.drawn()) {  // the count's box, frame and all, inside the grid's border
        if (d.object != "foreman_count") continue;
        EXPECT_LT(d.rect.bottom(), grid.height() - 2 * grid.border_width());
    }

    // Adding appends an empty row after the seeded one and makes it current.
    view->add_button()->click();
    ASSERT_EQ(window.editor().grid().row_count(), 2);
    EXPECT_EQ(window.editor().current_row(), 2);
    EXPECT_EQ(drawn(grid, "row_no"), (std::vector<QString>{"1", "2"}));

    // The save is refused with one box, and the editor is placed on the number column of the new
    // row.
    view->save_button()->click();  // the new terminal has no number yet
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "点菜机信息必须输入！");
    EXPECT_EQ(window.editor().current_column(), "plane");
    auto* number = qobject_cast<QLineEdit*>(grid.cell_editor());
    ASSERT_NE(number, nullptr) << "the user is placed on the terminal number";
    number->setText("2");

    // Each click moves the cell editor, so the previous editor's value must already be in the row
    // when the next one is fetched.
    click_cell(grid, control, 2, "vch_cdtflag");
    auto* route = qobject_cast<QComboBox*>(grid.cell_editor());
    ASSERT_NE(route, nullptr);
    route->setCurrentIndex(route->findText(qt_text("端口")));
    click_cell(grid, control, 2, "vch_com");
    auto* port = qobject_cast<QComboBox*>(grid.cell_editor());
    ASSERT_NE(port, nullptr);
    port->setCurrentIndex(port->findText("COM3"));
    click_cell(grid, control, 2, "vch_com_print");
    auto* model = qobject_cast<QComboBox*>(grid.cell_editor());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->count(), 24);  // the 23 models and the empty choice
    model->setCurrentIndex(model->findText(qt_text("北洋BTP-2002CP热敏")));
    // The route column stores a code but draws its display text; the first row has none.
    EXPECT_EQ(drawn(grid, "vch_cdtflag"), (std::vector<QString>{"", qt_text("端口")})) << "the code's display value";
    click_cell(grid, control, 2, "foreman");
    auto* foreman = qobject_cast<QCheckBox*>(grid.cell_editor());
    ASSERT_NE(foreman, nullptr);
    foreman->setChecked(true);
    // The count follows the check box at once, before any save.
    EXPECT_EQ(drawn(grid, "foreman_count"), std::vector<QString>{"2"});

    view->save_button()->click();
    // Still one box: the second save raises no message.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 - - - Y", "2 1 COM3 北洋BTP-2002CP热敏 Y"}));

    // Deleting acts on the current row, so row 1 is made current first; the deletion reaches the
    // database only with the save after it.
    click_cell(grid, control, 1, "plane");
    EXPECT_EQ(window.editor().current_row(), 1);
    view->delete_button()->click();
    view->save_button()->click();
    EXPECT_EQ(stored(), (std::vector<std::string>{"2 1 COM3 北洋BTP-2002CP热敏 Y"}));
    view.reset();
}

TEST_F(EditorWindow, SinkShowsAModalBoxAndAnswersOk) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A zero-delay timer runs once the modal box's own event loop is processing events. It records
    // the active modal box and accepts it, so message_box returns instead of waiting for a user.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    QtMessageSink sink;
    // An accepted box answers 1, and the Exclamation icon is shown as a Qt warning.
    EXPECT_EQ(sink.message_box("警告", "数据出现异常，保存失败!", Icon::Exclamation), 1);
    EXPECT_EQ(title, qt_text("警告"));
    EXPECT_EQ(text, qt_text("数据出现异常，保存失败!"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace tollmere
