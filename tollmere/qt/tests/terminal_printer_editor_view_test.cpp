// The settings editor's window, drawn offscreen: a terminal added, typed in and saved through
// the buttons reaches the database, and a message box from the sink is a real modal box.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "testing/sqlite_file.h"
#include "testing/temp_dir.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_plane.h"
#include "tollmere/qt/qt_message_sink.h"
#include "tollmere/qt/qt_text.h"
#include "tollmere/qt/tests/qt_application.h"
#include "tollmere/qt/terminal_printer_editor_view.h"
#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/clock.h"

namespace tollmere {
namespace {

class EditorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::qt_application(); }
    void SetUp() override {
        ASSERT_EQ(testing_support::sqlite_exec(
                      path, testing_support::TempDir::read(std::string(TEST_SOURCE_DIR) + "/db/schema.sql") +
                                "insert into mesk_sys_plane (group_no, plane, foreman) values ('1', '1', 'Y');"),
                  "");
        setenv("CUPS_SERVER", (dir / "no-scheduler.sock").c_str(), 1);
        g.create_gvar();
        g.sqlca.DBMS = "SQLite";
        g.sqlca.Database = path;
        ASSERT_EQ(g.sqlca.connect(), 0);
    }
    // Every row as "plane vch_cdtflag vch_com vch_com_print foreman", in GBK like the literals.
    std::vector<std::string> stored() {
        std::vector<std::string> rows = testing_support::sqlite_rows(
            path, "select plane || ' ' || ifnull(vch_cdtflag, '-') || ' ' || ifnull(vch_com, '-') || ' ' || "
                  "ifnull(vch_com_print, '-') || ' ' || foreman from mesk_sys_plane order by int_id");
        for (std::string& row : rows) row = utf8_to_gbk(row);
        return rows;
    }
    static int column(const char* name) {
        const auto& columns = plane_grid_columns();
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (std::string(columns[c].column) == name) return int(c);
        return -1;
    }

    testing_support::TempDir dir;
    std::string path = (dir / "restaurant.db").string();
    FakeClock clock;
    CapturingMessageSink boxes;
    Runtime runtime{clock, boxes};
    Globals g{runtime};
};

TEST_F(EditorWindow, AddedTerminalIsSavedToTheDatabase) {
    w_tollmere window(g);
    std::unique_ptr<TerminalPrinterEditorView> view;
    window.set_view([&](w_tollmere& w) { view = std::make_unique<TerminalPrinterEditorView>(w); });
    window.open();
    ASSERT_NE(view, nullptr);
    QTableWidget* grid = view->grid();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->horizontalHeaderItem(column("plane"))->text(), qt_text("点菜机号"));

    view->add_button()->click();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->item(1, 0)->text(), "2");  // the row number

    view->save_button()->click();  // the new terminal has no number yet
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "点菜机信息必须输入！");
    EXPECT_EQ(grid->currentColumn(), column("plane"));

    grid->item(1, column("plane"))->setText("2");
    auto* route = qobject_cast<QComboBox*>(grid->cellWidget(1, column("vch_cdtflag")));
    ASSERT_NE(route, nullptr);
    route->setCurrentIndex(route->findText(qt_text("端口")));
    auto* port = qobject_cast<QComboBox*>(grid->cellWidget(1, column("vch_com")));
    port->setCurrentIndex(port->findText("COM3"));
    auto* model = qobject_cast<QComboBox*>(grid->cellWidget(1, column("vch_com_print")));
    ASSERT_EQ(model->count(), 24);  // the 23 models and the empty choice
    model->setCurrentIndex(model->findText(qt_text("北洋BTP-2002CP热敏")));
    view->save_button()->click();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(stored(), (std::vector<std::string>{"1 - - - Y", "2 1 COM3 北洋BTP-2002CP热敏 N"}));

    grid->setCurrentCell(0, column("plane"));
    view->delete_button()->click();
    view->save_button()->click();
    EXPECT_EQ(stored(), (std::vector<std::string>{"2 1 COM3 北洋BTP-2002CP热敏 N"}));
}

TEST_F(EditorWindow, SinkShowsAModalBoxAndAnswersOk) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    QtMessageSink sink;
    EXPECT_EQ(sink.message_box("警告", "数据出现异常，保存失败!", Icon::Exclamation), 1);
    EXPECT_EQ(title, qt_text("警告"));
    EXPECT_EQ(text, qt_text("数据出现异常，保存失败!"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace tollmere
