// The Qt view of a data window control: draws the control's bands, header objects and rows in
// the layout's colours, alignment and fonts as the runtime reads them for every painter
// (layout_look.h), layout units turned into pixels by the runtime's one factor, inside the
// control's border, and turns the mouse and the keyboard into the control's events through its
// hit test, one key event a key press. The rows are fitted inside the border and scroll: a
// vertical scroll bar while one could not be seen whole, the wheel, Up, Down, PageUp, PageDown,
// Home and End; Tab and Shift+Tab walk the columns of the current row while a cell is edited. The current row and column and the scroll position
// live in the control, so the host reads there what the user did.
// Symbol-font letters of the sort arrow, 'r' and 's', are drawn as the triangles they stand for.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "tollmere/datawindow/data_window_control.h"

class QPainter;
class QScrollBar;

namespace tollmere {

// How a window edits its grid in place: the widget over the current cell and the text a cell
// shows for its stored value (a code table's display value, a check mark).
class CellEditing {
public:
    virtual ~CellEditing() = default;
    // A new widget that edits the cell and writes every change to the control at once;
    // nullptr for a cell that is not edited in place. The view owns it.
    virtual QWidget* editor(long row, const std::string& column, QWidget* parent) = 0;
    virtual QString shown(long /*row*/, const std::string& /*column*/, const QString& stored) { return stored; }
};

class DataWindowView : public QWidget {
public:
    // The control (and the editing, when given) outlive the view.
    explicit DataWindowView(DataWindowControl& control, QWidget* parent = nullptr);

    void set_cell_editing(CellEditing* editing);
    // Draws the control again after its rows or its current cell changed outside the view; the
    // editor of the current cell is made anew from the rows.
    void reload();

    // What the last paint drew: each object's shown text, where, in pixels inside the border,
    // and in which font.
    struct DrawnText {
        std::string object;
        QString text;
        QRect rect;
        QFont font;
    };
    const std::vector<DrawnText>& drawn() const { return drawn_; }
    QScrollBar* scroll_bar() const { return scroll_bar_; }
    // The widget editing the current cell; nullptr when none is shown.
    QWidget* cell_editor() const { return editor_; }
    // Pixels between the widget's edge and the control's drawing: its border.
    int border_width() const;
    // The room of the control's drawing inside the border, left of the scroll bar.
    QRect inside() const;

    // The steps of a paint, in their order. The border is drawn on the whole widget; the
    // others draw inside it, with the painter moved there and clipped to inside().
    void paint_border(QPainter& painter) const;
    void paint_background(QPainter& painter) const;
    // A band where the control places it: the header and the footer whole, a row only where it
    // shows between them; its objects are recorded in drawn().
    void paint_band(QPainter& painter, const BandPlace& place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A navigation key moves the current row; false for any other key.
    bool navigate(int qt_key);
    void next_column(bool backwards);
    // After the control's rows, current cell or scroll position changed.
    void changed();
    void sync_scroll_bar();
    void place_editor(bool anew);
    QPoint to_control(QPoint widget_point) const;
    void paint_line(QPainter& painter, const LayoutObject& line, const BandPlace& place) const;
    void paint_lettered(QPainter& painter, const LayoutObject& object, const BandPlace& place);

    DataWindowControl& control_;
    CellEditing* editing_ = nullptr;
    QScrollBar* scroll_bar_;
    QWidget* editor_ = nullptr;
    long editor_row_ = 0;
    std::string editor_column_;
    int wheel_eighths_ = 0;  // wheel turns not yet worth a whole step
    bool syncing_ = false;
    bool editor_has_key_ = false;  // a key is being delivered to the cell's editor
    std::vector<DrawnText> drawn_;
};

}  // namespace tollmere
