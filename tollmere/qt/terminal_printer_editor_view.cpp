/*
 * Builds the settings editor window: a group box, the grid view of the editor's control and four
 * buttons, each placed by turning layout-unit rectangles into pixels. PlaneEditing gives the grid
 * its in-place widgets and its shown text, looking up each column's edit style in
 * plane_grid_columns(). Every widget change goes straight to the editor's set_item and repaints
 * the grid. The buttons call the editor's add, remove and save, and then redraw() reloads the grid
 * from the model. show_settings_editor runs the window in a local event loop with Qt message boxes
 * as the runtime's sink; save_settings_editor_picture grabs the window into a PNG.
 */
#include "tollmere/qt/terminal_printer_editor_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "tollmere/bill/w_tollmere.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/frame/globals.h"
#include "tollmere/layouts/d_plane.h"
#include "tollmere/qt/data_window_view.h"
#include "tollmere/qt/qt_message_sink.h"
#include "tollmere/qt/qt_text.h"

namespace tollmere {
namespace {

// The window and its controls as drawn, in layout units: x, y, width, height.
struct Place {
    long x, y, width, height;
};
constexpr Place kWindow{0, 0, 2738, 1084};
constexpr Place kGroupBox{96, 32, 2574, 756};
constexpr Place kGrid{146, 132, kPlaneGridWidth, kPlaneGridHeight};
constexpr Place kAdd{1065, 820, 352, 104};
constexpr Place kSave{1458, 824, 352, 100};
constexpr Place kDelete{1851, 820, 352, 104};
constexpr Place kExit{2245, 820, 352, 104};

int px(long units) { return int(units_to_pixels(units)); }
// Each of the four fields is converted on its own with px.
QRect pixels(const Place& p) { return {px(p.x), px(p.y), px(p.width), px(p.height)}; }

// A foreman's check mark in the rows the check box does not stand over.
constexpr const char* kCheckMark = "√";

// Finds the grid column named name, or nullptr when there is none; entries whose column is an
// empty C string are skipped, so they never match.
const GridColumn* grid_column(const std::string& name) {
    for (const GridColumn& c : plane_grid_columns())
        if (*c.column && name == c.column) return &c;
    return nullptr;
}

// The cells of dw_plane edited in place, each by the kind of widget its column's style asks.
class PlaneEditing : public CellEditing {
public:
    // view_ refers to the owner's grid_ pointer itself, so it sees the view assigned after this
    // object is made; until then it is null and set() skips the repaint.
    PlaneEditing(TerminalPrinterEditor& editor, DataWindowView*& view) : editor_(editor), view_(view) {}

    // The widget's starting value is the cell's text, or empty when the cell has none; a column
    // missing from the grid table gets no editor.
    QWidget* editor(long row, const std::string& name, QWidget* parent) override {
        const GridColumn* column = grid_column(name);
        if (!column) return nullptr;
        const std::string value = editor_.grid().get_item_text(row, name).value_or("");
        switch (column->style) {
            case EditStyle::Edit: return line(row, name, value, parent);
            case EditStyle::CheckBox: return check_box(row, *column, value, parent);
            case EditStyle::CodeTable:
            case EditStyle::PrinterDropDown: return list(row, *column, value, parent);
        }
        return nullptr;
    }

    // A check box column shows the check mark only when the stored value equals its first code,
    // and nothing otherwise; a code table shows the display text of the entry whose data matches.
    // An unmatched value, or any other style, shows the stored text.
    QString shown(long, const std::string& name, const QString& stored) override {
        const GridColumn* column = grid_column(name);
        if (!column) return stored;
        if (column->style == EditStyle::CheckBox)
            return stored == qt_text(column->codes[0].data) ? qt_text(kCheckMark) : QString();
        if (column->style == EditStyle::CodeTable)
            for (const CodeEntry& e : column->codes)
                if (stored == qt_text(e.data)) return qt_text(e.display);
        return stored;
    }

private:
    void set(long row, const std::string& name, const Value& value) {
        editor_.set_item(row, name, value);
        if (view_) view_->update();  // the foreman count and the other rows follow at once
    }

    // Every text change, each keystroke included, is converted back to GBK and written to the
    // model; the edit is the connection's context, so the connection goes away with the widget.
    QWidget* line(long row, const std::string& name, const std::string& value, QWidget* parent) {
        auto* edit = new QLineEdit(qt_text(value), parent);
        edit->setFrame(false);
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [this, row, name](const QString& text) { set(row, name, gbk_text(text)); });
        return edit;
    }

    // codes[0] is the checked value and codes[1] the unchecked one; they are copied into the
    // lambda, so it does not keep a reference into the column table.
    QWidget* check_box(long row, const GridColumn& column, const std::string& value, QWidget* parent) {
        auto* box = new QCheckBox(parent);
        box->setChecked(value == column.codes[0].data);
        const std::string name = column.column, on = column.codes[0].data, off = column.codes[1].data;
        QObject::connect(box, &QCheckBox::toggled, box,
                         [this, row, name, on, off](bool checked) { set(row, name, checked ? on : off); });
        return box;
    }

    QWidget* list(long row, const GridColumn& column, const std::string& value, QWidget* parent) {
        auto* box = new QComboBox(parent);
        box->addItem(QString(), QString());  // nothing chosen yet
        if (column.style == EditStyle::PrinterDropDown) {
            for (const std::string& printer : editor_.printers()) box->addItem(qt_text(printer), qt_text(printer));
        } else {
            for (const CodeEntry& e : column.codes) box->addItem(qt_text(e.display), qt_text(e.data));
        }
        // Items are found by their data, the stored value, and not by their shown text: a code
        // entry shows its display text but is matched by its data.
        int at = box->findData(qt_text(value));
        if (at < 0) {  // a value stored earlier that the list no longer offers is shown as stored
            box->addItem(qt_text(value), qt_text(value));
            at = box->count() - 1;
        }
        box->setCurrentIndex(at);
        const std::string name = column.column;
        // An index of -1 means nothing is selected and is ignored; the empty first item writes a
        // default Value, not an empty string.
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, box, row, name](int index) {
            if (index < 0) return;
            const QString data = box->itemData(index).toString();
            set(row, name, data.isEmpty() ? Value() : Value(gbk_text(data)));
        });
        return box;
    }

    TerminalPrinterEditor& editor_;
    DataWindowView*& view_;
};

}  // namespace

TerminalPrinterEditorView::TerminalPrinterEditorView(w_tollmere& window, QWidget* parent)
    : QWidget(parent), editor_(window.editor()), grid_(nullptr) {
    setWindowTitle(qt_text("账单打印"));
    // Child widgets that have no font of their own inherit this one.
    setFont(QFont(qt_text(kPlaneHeaderFace), kPlaneHeaderPoints));

    auto* group = new QGroupBox(qt_text("打印机设置"), this);
    group->setGeometry(pixels(kGroupBox));
    // This is made while grid_ is still null; through its reference to grid_, it picks up the view
    // once the next line assigns it.
    editing_ = std::make_unique<PlaneEditing>(editor_, grid_);
    grid_ = new DataWindowView(editor_.control(), this);
    grid_->move(px(kGrid.x), px(kGrid.y));
    grid_->set_cell_editing(editing_.get());

    add_ = new QPushButton(qt_text("新增点菜机"), this);
    save_ = new QPushButton(qt_text("保存"), this);
    delete_ = new QPushButton(qt_text("删除"), this);
    exit_ = new QPushButton(qt_text("退出"), this);
    add_->setGeometry(pixels(kAdd));
    save_->setGeometry(pixels(kSave));
    delete_->setGeometry(pixels(kDelete));
    exit_->setGeometry(pixels(kExit));
    // The tab order of the window: the grid first, then the buttons, exit last.
    setTabOrder(grid_, add_);
    setTabOrder(add_, save_);
    setTabOrder(save_, delete_);
    setTabOrder(delete_, exit_);
    resize(pixels(kWindow).size());

    // Each button changes the model first and then redraws, so the rows and the cell editor are
    // rebuilt from the model's new state.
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
    // The first draw puts the editor on the model's current cell and gives the grid the focus.
    redraw();
}

TerminalPrinterEditorView::~TerminalPrinterEditorView() = default;

// reload() makes the cell editor anew. The focus goes back to the grid so that keys reach it after
// a button click took the focus.
void TerminalPrinterEditorView::redraw() {
    grid_->reload();
    grid_->setFocus();
}

void TerminalPrinterEditorView::closeEvent(QCloseEvent* event) {
    // Unsaved changes are dropped without a question, as the exit button promises.
    QWidget::closeEvent(event);
    // show_settings_editor's local event loop quits on this signal.
    emit closed();
}

namespace {

// Runs `use` with a QApplication: the running one, or one made for the time of the call.
template <class Use>
void with_qt(Use use) {
    // QApplication keeps references to argc and argv for its whole life, so they are static. A
    // QApplication made here lasts only until use() returns.
    static int argc = 1;
    static char name[] = "tollmere";
    static char* argv[] = {name, nullptr};
    std::optional<QApplication> qt;
    if (!QApplication::instance()) qt.emplace(argc, argv);
    use();
}

}  // namespace

void show_settings_editor(w_tollmere& window) {
    with_qt([&] {
        TerminalPrinterEditorView view(window);
        QtMessageSink boxes(&view);
        // The runtime's sink is swapped for the Qt boxes while the window is open, so messages
        // raised by edits appear over the view.
        Runtime& runtime = window.globals().runtime();
        MessageSink& before = runtime.messages();
        runtime.set_messages(boxes);
        QEventLoop loop;
        QObject::connect(&view, &TerminalPrinterEditorView::closed, &loop, &QEventLoop::quit);
        view.show();
        loop.exec();
        // The earlier sink is put back before boxes and view are destroyed at the end of the
        // lambda, so the runtime is never left holding a destroyed sink.
        runtime.set_messages(before);
    });
}

bool save_settings_editor_picture(w_tollmere& window, const std::string& png_path) {
    bool saved = false;
    with_qt([&] {
        TerminalPrinterEditorView view(window);
        view.show();
        // One pass of events lets the shown window lay out and paint before grab() renders it;
        // saved is false when writing the PNG fails.
        QApplication::processEvents();
        saved = view.grab().save(QString::fromStdString(png_path), "PNG");
    });
    return saved;
}

}  // namespace tollmere
