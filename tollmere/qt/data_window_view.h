// The Qt view of a data window control: draws the control's bands, header objects and rows in
// the layout's colours (0x00BBGGRR; 553648127 paints nothing), layout units turned into pixels
// by the runtime's one factor, and turns the mouse and the keyboard into the control's events
// through its hit test.
// Symbol-font letters of the sort arrow, 'r' and 's', are drawn as the triangles they stand for.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "tollmere/runtime/data_window_control.h"

namespace tollmere {

class DataWindowView : public QWidget {
public:
    // The control outlives the view.
    explicit DataWindowView(DataWindowControl& control, QWidget* parent = nullptr);

    // What the last paint drew: each object's shown text and where, in pixels.
    struct DrawnText {
        std::string object;
        QString text;
        QRect rect;
    };
    const std::vector<DrawnText>& drawn() const { return drawn_; }

    // Windows virtual-key number of a Qt key (what the 4GL calls the key code); 0 for none.
    static long key_code(int qt_key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DataWindowControl& control_;
    std::vector<DrawnText> drawn_;
};

}  // namespace tollmere
