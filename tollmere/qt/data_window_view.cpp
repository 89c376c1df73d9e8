#include "tollmere/qt/data_window_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "tollmere/qt/qt_text.h"
#include "tollmere/runtime/layout_object.h"
#include "tollmere/runtime/layout_units.h"
#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

// A layout colour; nullopt for transparent. System colours (the high byte set) take the
// palette's window colour.
std::optional<QColor> colour(const std::string& value, const QPalette& palette) {
    if (!is_number(value)) return std::nullopt;
    const long long c = std::stoll(value);
    if (c == kTransparentColour) return std::nullopt;
    if (c < 0 || c > 0xFFFFFF) return palette.color(QPalette::Window);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int px(long units) { return int(units_to_pixels(units)); }

QString shown(const std::string& gbk, const std::string& face) {
    QString text = qt_text(gbk);
    if (lower(face) == "wingdings 3") {  // the symbol font's arrow letters
        text.replace(QLatin1Char('r'), QChar(0x25B2));
        text.replace(QLatin1Char('s'), QChar(0x25BC));
    }
    return text;
}

// Qt keys to Windows virtual-key numbers; letters and digits map to their ASCII codes.
constexpr struct {
    int qt;
    long vk;
} kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},   {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},     {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},      {Qt::Key_Insert, 0x2D},   {Qt::Key_Delete, 0x2E},
};

}  // namespace

DataWindowView::DataWindowView(DataWindowControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    setFixedSize(px(control.width), px(control.height));
    setFocusPolicy(Qt::StrongFocus);
}

long DataWindowView::key_code(int qt_key) {
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)) return qt_key;
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return 0x70 + (qt_key - Qt::Key_F1);
    for (const auto& k : kKeys)
        if (k.qt == qt_key) return k.vk;
    return 0;
}

void DataWindowView::paintEvent(QPaintEvent*) {
    if (!control_.redraw()) return;
    drawn_.clear();
    QPainter painter(this);
    const QPalette& pal = palette();
    auto ask = [&](const std::string& names) { return control_.describe_unrecorded(names); };
    if (auto c = colour(ask("datawindow.color"), pal)) painter.fillRect(rect(), *c);
    if (!control_.has_layout()) return;
    for (const BandPlace& place : control_.places()) {
        const QRect band(0, px(place.top), width(), px(place.top + place.height) - px(place.top));
        if (auto c = colour(ask("datawindow." + place.band + ".color"), pal)) painter.fillRect(band, *c);
        painter.save();
        painter.setClipRect(band);
        for (const LayoutObject& o : control_.layout().objects) {
            const std::string a = o.name + ".";
            if (ask(a + "band") != place.band || ask(a + "visible") == "0") continue;
            if (tollmere::lower(o.type) == "line") {
                if (auto c = colour(ask(a + "pen.color"), pal)) painter.setPen(*c);
                painter.drawLine(px(to_long(ask(a + "x1"))), px(place.top + to_long(ask(a + "y1"))),
                                 px(to_long(ask(a + "x2"))), px(place.top + to_long(ask(a + "y2"))));
                continue;
            }
            if (ask(a + "x") == "!") continue;
            const long x = to_long(ask(a + "x")), y = place.top + to_long(ask(a + "y"));
            const QRect box(QPoint(px(x), px(y)),
                            QPoint(px(x + to_long(ask(a + "width"))) - 1, px(y + to_long(ask(a + "height"))) - 1));
            if (ask(a + "background.mode") == "0")
                if (auto c = colour(ask(a + "background.color"), pal)) painter.fillRect(box, *c);
            const std::string border = ask(a + "border");
            painter.setPen(colour(ask(a + "color"), pal).value_or(Qt::black));
            if (border != "0" && border != "!") painter.drawRect(box.adjusted(0, 0, -1, -1));
            QFont font(qt_text(ask(a + "font.face")));
            const long size = to_long(ask(a + "font.height"));
            if (size < 0) font.setPointSize(int(-size));
            if (to_long(ask(a + "font.weight")) >= 700) font.setBold(true);
            painter.setFont(font);
            const long alignment = to_long(ask(a + "alignment"));
            const int align = (alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                              Qt::AlignVCenter;
            const QString text = shown(control_.shown_text(o, place.row), ask(a + "font.face"));
            painter.drawText(box, align, text);
            drawn_.push_back({o.name, text, box});
        }
        painter.restore();
    }
}

void DataWindowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    control_.raise_clicked(pixels_to_units(p.x()), pixels_to_units(p.y()));
    update();
}

void DataWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    control_.raise_doubleclicked(pixels_to_units(p.x()), pixels_to_units(p.y()));
    update();
}

void DataWindowView::keyPressEvent(QKeyEvent* event) {
    unsigned long flags = 0;
    if (event->modifiers() & Qt::ShiftModifier) flags |= 1;
    if (event->modifiers() & Qt::ControlModifier) flags |= 2;
    control_.raise_key(key_code(event->key()), flags);
    update();
}

}  // namespace tollmere
