#include "tollmere/qt/terminal_printer_editor_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <optional>

#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/globals.h"
#include "tollmere/layouts/d_plane.h"
#include "tollmere/qt/qt_message_sink.h"
#include "tollmere/qt/qt_text.h"
#include "tollmere/runtime/layout_units.h"

namespace tollmere {
namespace {

// The window's sizes, in layout units as the window was drawn.
constexpr long kWindowWidth = 2738, kWindowHeight = 1084, kButtonWidth = 352;
// Layout units down the screen: 1/64 of the system font's height, 16 pixels at 96 dpi.
constexpr long kUnitsPerPixelDown = 4;

const GridColumn& column_at(int column) { return plane_grid_columns()[std::size_t(column)]; }

}  // namespace

TerminalPrinterEditorView::TerminalPrinterEditorView(w_tollmere& window, QWidget* parent)
    : QWidget(parent), editor_(window.editor()) {
    setWindowTitle(qt_text("账单打印"));
    QFont font(qt_text(kPlaneHeaderFace), kPlaneHeaderPoints);
    setFont(font);

    auto* group = new QGroupBox(qt_text("打印机设置"), this);
    grid_ = new QTableWidget(group);
    const auto& columns = plane_grid_columns();
    grid_->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const GridColumn& c : columns) headers << qt_text(c.header);
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->hide();
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(grid_);

    add_ = new QPushButton(qt_text("新增点菜机"), this);
    save_ = new QPushButton(qt_text("保存"), this);
    delete_ = new QPushButton(qt_text("删除"), this);
    exit_ = new QPushButton(qt_text("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add_, save_, delete_, exit_}) {
        b->setMinimumWidth(int(units_to_pixels(kButtonWidth)));
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(int(units_to_pixels(kWindowWidth)), int(kWindowHeight / kUnitsPerPixelDown));

    connect(add_, &QPushButton::clicked, this, [this] {
        editor_.add();
        redraw();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        editor_.remove();
        redraw();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        editor_.save();
        redraw();
    });
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);
    connect(grid_, &QTableWidget::cellChanged, this, &TerminalPrinterEditorView::cell_edited);
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { cursor_moved(row, column); });
    redraw();
}

void TerminalPrinterEditorView::redraw() {
    drawing_ = true;
    const DataStore& rows = editor_.grid();
    grid_->clearContents();
    grid_->setRowCount(int(rows.row_count()));
    const auto& columns = plane_grid_columns();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        for (int c = 0; c < int(columns.size()); ++c) {
            const GridColumn& col = columns[std::size_t(c)];
            if (!*col.column) {
                auto* number = new QTableWidgetItem(QString::number(r + 1));
                number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                grid_->setItem(r, c, number);
            } else if (col.style == EditStyle::Edit) {
                grid_->setItem(r, c, new QTableWidgetItem(qt_text(rows.get_item_text(r + 1, col.column).value_or(""))));
            } else {
                put_cell_widget(r, c);
            }
        }
    }
    drawing_ = false;
    place_cursor();
}

void TerminalPrinterEditorView::put_cell_widget(int r, int c) {
    const GridColumn& col = column_at(c);
    const std::string value = editor_.grid().get_item_text(r + 1, col.column).value_or("");
    const long row = r + 1;
    const std::string name = col.column;
    if (col.style == EditStyle::CheckBox) {
        auto* box = new QCheckBox(grid_);
        box->setChecked(value == col.codes[0].data);
        const std::string on = col.codes[0].data, off = col.codes[1].data;
        connect(box, &QCheckBox::toggled, this, [this, row, name, on, off](bool checked) {
            if (!drawing_) editor_.set_item(row, name, checked ? on : off);
        });
        grid_->setCellWidget(r, c, box);
        return;
    }
    auto* list = new QComboBox(grid_);
    list->addItem(QString(), QString());  // nothing chosen yet
    if (col.style == EditStyle::PrinterDropDown) {
        for (const std::string& printer : editor_.printers()) list->addItem(qt_text(printer), qt_text(printer));
    } else {
        for (const CodeEntry& e : col.codes) list->addItem(qt_text(e.display), qt_text(e.data));
    }
    int at = list->findData(qt_text(value));
    if (at < 0) {  // a value stored earlier that the list no longer offers is shown as stored
        list->addItem(qt_text(value), qt_text(value));
        at = list->count() - 1;
    }
    list->setCurrentIndex(at);
    connect(list, &QComboBox::currentIndexChanged, this, [this, list, row, name](int index) {
        if (drawing_ || index < 0) return;
        const QString data = list->itemData(index).toString();
        editor_.set_item(row, name, data.isEmpty() ? Value() : Value(gbk_text(data)));
    });
    grid_->setCellWidget(r, c, list);
}

void TerminalPrinterEditorView::cell_edited(int row, int column) {
    if (drawing_) return;
    QTableWidgetItem* item = grid_->item(row, column);
    if (!item || !*column_at(column).column) return;
    editor_.set_item(row + 1, column_at(column).column, gbk_text(item->text()));
}

void TerminalPrinterEditorView::cursor_moved(int row, int column) {
    if (drawing_ || row < 0 || column < 0) return;
    // The row number is no column of the model: the row becomes current, the column stays.
    const char* name = column_at(column).column;
    editor_.set_current(row + 1, *name ? name : editor_.current_column());
}

void TerminalPrinterEditorView::place_cursor() {
    drawing_ = true;
    const long row = editor_.current_row();
    int column = 0;
    const auto& columns = plane_grid_columns();
    for (int c = 0; c < int(columns.size()); ++c)
        if (editor_.current_column() == columns[std::size_t(c)].column) column = c;
    if (row > 0) {
        grid_->setCurrentCell(int(row - 1), column);
        grid_->scrollToItem(grid_->item(int(row - 1), 0));
    }
    grid_->setFocus();
    drawing_ = false;
}

void TerminalPrinterEditorView::closeEvent(QCloseEvent* event) {
    // Unsaved changes are dropped without a question, as the exit button promises.
    QWidget::closeEvent(event);
    emit closed();
}

void show_settings_editor(w_tollmere& window) {
    static int argc = 1;
    static char name[] = "tollmere";
    static char* argv[] = {name, nullptr};
    std::optional<QApplication> qt;
    if (!QApplication::instance()) qt.emplace(argc, argv);
    TerminalPrinterEditorView view(window);
    QtMessageSink boxes(&view);
    Runtime& runtime = window.globals().runtime();
    MessageSink& before = runtime.messages();
    runtime.set_messages(boxes);
    QEventLoop loop;
    QObject::connect(&view, &TerminalPrinterEditorView::closed, &loop, &QEventLoop::quit);
    view.show();
    loop.exec();
    runtime.set_messages(before);
}

bool display_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace tollmere
