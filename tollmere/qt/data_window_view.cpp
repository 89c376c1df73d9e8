#include "tollmere/qt/data_window_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <optional>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/layout_look.h"
#include "tollmere/datawindow/layout_object.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/qt/qt_text.h"
#include "tollmere/qt/virtual_keys.h"

namespace tollmere {
namespace {

// A layout colour on the screen, system colours from the palette; nullopt paints nothing.
std::optional<QColor> on_screen(const LayoutColour& colour, const QPalette& palette) {
    switch (colour.kind) {
        case LayoutColour::Kind::None: return std::nullopt;
        case LayoutColour::Kind::Window: return palette.color(QPalette::Window);
        case LayoutColour::Kind::WindowText: return palette.color(QPalette::WindowText);
        case LayoutColour::Kind::Rgb: return QColor(colour.red, colour.green, colour.blue);
    }
    return std::nullopt;
}

QFont on_screen(const LayoutFont& layout_font) {
    QFont font(qt_text(layout_font.face));
    font.setPointSizeF(layout_font.points);
    font.setBold(layout_font.bold());
    return font;
}

Qt::Alignment qt_alignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Right: return Qt::AlignRight;
        case TextAlignment::Centre: return Qt::AlignHCenter;
        case TextAlignment::Left: break;
    }
    return Qt::AlignLeft;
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

// Pixels of the border around the drawing, by border style.
constexpr int kShadedBorder = 2;
constexpr int kLineBorder = 1;
// Qt counts a wheel's turn in eighths of a degree; one notch is 15 degrees.
constexpr int kEighthsPerNotch = 120;
// Pixels between a cell's side and its text, the same as a frameless line editor laid over
// the cell keeps, so a text does not move when its editor comes.
constexpr int kTextMargin = 3;

// The most layout units that still end within `pixels`: a band ending there is drawn whole.
// The nearest units come back as the same pixels, and a few more units may too.
long units_within(int pixels) {
    long units = pixels_to_units(pixels);
    while (px(units + 1) <= pixels) ++units;
    return units;
}

// A band's height in layout units, never below `least`.
long band_height(const DataWindowControl& control, const char* band, long least = 0) {
    return std::max<long>(least, to_long(control.describe_unrecorded(std::string("datawindow.") + band + ".height")));
}

// Where the scrolled rows end: the footer's top, inside the border.
long rows_bottom(const DataWindowControl& control) { return control.inside_height() - band_height(control, "footer"); }

bool is_navigation(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        default: return false;
    }
}

}  // namespace

DataWindowView::DataWindowView(DataWindowControl& control, QWidget* parent)
    : QWidget(parent), control_(control), scroll_bar_(new QScrollBar(Qt::Vertical, this)) {
    setFixedSize(px(control.width), px(control.height));
    setFocusPolicy(Qt::StrongFocus);
    const int border = border_width();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scroll_bar_->setGeometry(width() - border - bar, border, bar, height() - 2 * border);
    control.set_inside_height(units_within(height() - 2 * border));
    // Live scrolling: the rows follow the thumb while it is dragged.
    scroll_bar_->setTracking(control.live_scroll);
    scroll_bar_->setFocusPolicy(Qt::NoFocus);
    connect(scroll_bar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (syncing_) return;
        control_.set_scroll_position(value);
        changed();
    });
    sync_scroll_bar();
}

int DataWindowView::border_width() const {
    switch (control_.border_style) {
        case BorderStyle::Lowered:
        case BorderStyle::Raised: return kShadedBorder;
        case BorderStyle::Box:
        case BorderStyle::ShadowBox: return kLineBorder;
    }
    return 0;
}

void DataWindowView::set_cell_editing(CellEditing* editing) {
    editing_ = editing;
    place_editor(true);
}

void DataWindowView::reload() {
    sync_scroll_bar();
    place_editor(true);
    update();
}

void DataWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync_scroll_bar();
    place_editor(false);
}

void DataWindowView::changed() {
    sync_scroll_bar();
    place_editor(false);
    update();
}

void DataWindowView::sync_scroll_bar() {
    syncing_ = true;
    const long range = control_.scroll_range();
    const long row = band_height(control_, "detail", 1);
    scroll_bar_->setRange(0, int(range));
    scroll_bar_->setSingleStep(int(row));
    scroll_bar_->setPageStep(int(control_.rows_per_page() * row));
    scroll_bar_->setValue(int(control_.scroll_position()));
    scroll_bar_->setVisible(range > 0);
    syncing_ = false;
}

QPoint DataWindowView::to_control(QPoint widget_point) const {
    const int border = border_width();
    return {int(pixels_to_units(widget_point.x() - border)), int(pixels_to_units(widget_point.y() - border))};
}

// The editor stands over the current cell while that cell is whole on the page; a cell
// scrolled out of sight keeps no editor.
void DataWindowView::place_editor(bool anew) {
    const long row = control_.get_row();
    const std::string column = control_.get_column_name();
    const LayoutObject* object = control_.has_layout() && !column.empty() ? control_.layout().find_object(column) : nullptr;
    std::optional<QRect> cell;
    if (editing_ && object && row > 0) {
        const long rows_top = band_height(control_, "header"), rows_end = rows_bottom(control_);
        const std::string a = object->name + ".";
        auto ask = [&](const std::string& attribute) { return to_long(control_.describe_unrecorded(a + attribute)); };
        for (const BandPlace& place : control_.places()) {
            if (place.band != "detail" || place.row != row) continue;
            const long top = place.top + ask("y"), bottom = top + ask("height");
            if (top < rows_top || bottom > rows_end) break;
            const int border = border_width();
            cell = QRect(QPoint(px(ask("x")) + border, px(top) + border),
                         QPoint(px(ask("x") + ask("width")) - 1 + border, px(bottom) - 1 + border));
        }
    }
    const bool same = editor_ && editor_row_ == row && editor_column_ == column;
    if (editor_ && (anew || !same || !cell)) {
        const bool had_focus = editor_->hasFocus();
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
        if (had_focus) setFocus();
    }
    if (!cell) return;
    if (!editor_) {
        editor_ = editing_->editor(row, column, this);
        if (!editor_) return;
        editor_row_ = row;
        editor_column_ = column;
        editor_->installEventFilter(this);
        if (hasFocus()) editor_->setFocus();
    }
    editor_->setGeometry(cell->adjusted(1, 1, -1, -1));  // the cell's frame stays in sight
    editor_->show();
}

void DataWindowView::paintEvent(QPaintEvent*) {
    if (!control_.redraw()) return;
    drawn_.clear();
    QPainter painter(this);
    paint_border(painter);
    painter.translate(border_width(), border_width());
    painter.setClipRect(inside());
    paint_background(painter);
    if (!control_.has_layout()) return;
    for (const BandPlace& place : control_.places()) paint_band(painter, place);
}

QRect DataWindowView::inside() const {
    const int border = border_width();
    const int bar = scroll_bar_->isVisible() ? scroll_bar_->width() : 0;
    return QRect(0, 0, width() - 2 * border - bar, height() - 2 * border);
}

void DataWindowView::paint_border(QPainter& painter) const {
    const int border = border_width();
    if (border == kShadedBorder)
        qDrawShadePanel(&painter, rect(), palette(), control_.border_style == BorderStyle::Lowered, border);
    else if (border == kLineBorder)
        qDrawPlainRect(&painter, rect(), palette().color(QPalette::WindowText), border);
}

void DataWindowView::paint_background(QPainter& painter) const {
    const LayoutColour colour = decode_colour(control_.describe_unrecorded("datawindow.color"), ColourUse::Fill);
    if (auto c = on_screen(colour, palette())) painter.fillRect(inside(), *c);
}

void DataWindowView::paint_band(QPainter& painter, const BandPlace& place) {
    const int across = inside().width();
    QRect band(0, px(place.top), across, px(place.top + place.height) - px(place.top));
    // Scrolled rows show only between the header and the footer.
    if (place.band != "header" && place.band != "footer")
        band &= QRect(QPoint(0, px(band_height(control_, "header"))),
                      QPoint(across - 1, px(rows_bottom(control_)) - 1));
    if (band.isEmpty()) return;
    const std::string colour = control_.describe_unrecorded("datawindow." + place.band + ".color");
    if (auto c = on_screen(decode_colour(colour, ColourUse::Fill), palette())) painter.fillRect(band, *c);
    painter.save();
    painter.setClipRect(band);
    for (const LayoutObject& o : control_.layout().objects) {
        const std::string a = o.name + ".";
        auto ask = [&](const char* attribute) { return control_.describe_unrecorded(a + attribute); };
        if (ask("band") != place.band || ask("visible") == "0") continue;
        if (tollmere::lower(o.type) == "line")
            paint_line(painter, o, place);
        else if (ask("x") != "!")
            paint_lettered(painter, o, place);
    }
    painter.restore();
}

void DataWindowView::paint_line(QPainter& painter, const LayoutObject& line, const BandPlace& place) const {
    const std::string a = line.name + ".";
    auto at = [&](const char* attribute) { return to_long(control_.describe_unrecorded(a + attribute)); };
    const auto pen = on_screen(decode_colour(control_.describe_unrecorded(a + "pen.color"), ColourUse::Ink), palette());
    if (!pen) return;  // a transparent pen draws nothing
    painter.setPen(*pen);
    painter.drawLine(px(at("x1")), px(place.top + at("y1")), px(at("x2")), px(place.top + at("y2")));
}

void DataWindowView::paint_lettered(QPainter& painter, const LayoutObject& o, const BandPlace& place) {
    const std::string a = o.name + ".";
    auto ask = [&](const std::string& attribute) { return control_.describe_unrecorded(a + attribute); };
    const LetteredLook look = decode_lettered(ask);
    const long x = to_long(ask("x")), y = place.top + to_long(ask("y"));
    const QRect box(QPoint(px(x), px(y)),
                    QPoint(px(x + to_long(ask("width"))) - 1, px(y + to_long(ask("height"))) - 1));
    if (auto c = on_screen(look.background, palette())) painter.fillRect(box, *c);
    painter.setPen(on_screen(look.ink, palette()).value_or(Qt::black));
    const std::string border = ask("border");
    if (border != "0" && border != "!") painter.drawRect(box.adjusted(0, 0, -1, -1));
    const QFont font = on_screen(look.font);
    painter.setFont(font);
    QString text = shown(control_.shown_text(o, place.row), look.font.face);
    if (editing_ && tollmere::lower(o.type) == "column") text = editing_->shown(place.row, o.name, text);
    const Qt::Alignment align = qt_alignment(look.alignment) | Qt::AlignVCenter;
    painter.drawText(box.adjusted(kTextMargin, 0, -kTextMargin, 0), align, text);
    drawn_.push_back({o.name, text, box, font});
}

void DataWindowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    const QPoint p = to_control(event->position().toPoint());
    control_.raise_clicked(p.x(), p.y());
    changed();
}

void DataWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = to_control(event->position().toPoint());
    control_.raise_doubleclicked(p.x(), p.y());
    changed();
}

void DataWindowView::keyPressEvent(QKeyEvent* event) {
    if (editor_has_key_) return;  // one the editor left: the window has had it already
    control_.raise_key(virtual_key(event->key(), event->modifiers()), key_flags(event->modifiers()));
    navigate(event->key());
    changed();
}

// Keys typed into the cell's editor reach the window too, once; the keys that move between
// rows move the grid instead of the editor. A key the editor leaves (Return, Escape, F2) comes
// up to the view while the editor has it, and is not the window's a second time.
bool DataWindowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || event->type() != QEvent::KeyPress || editor_has_key_)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool moves = key->key() != Qt::Key_Home && key->key() != Qt::Key_End && is_navigation(key->key());
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    control_.raise_key(virtual_key(key->key(), key->modifiers()), key_flags(key->modifiers()));
    if (tab) {
        next_column(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
    } else if (moves) {
        navigate(key->key());
    } else {
        editor_has_key_ = true;
        QCoreApplication::sendEvent(watched, event);
        editor_has_key_ = false;
    }
    event->accept();  // or Qt offers it to the view again
    changed();
    return true;
}

// Tab walks the row's columns from left to right, Shift+Tab back; the ends stay where they are.
void DataWindowView::next_column(bool backwards) {
    if (!control_.has_layout()) return;
    std::vector<std::pair<long, std::string>> columns;
    for (const LayoutObject& o : control_.layout().objects) {
        const std::string a = o.name + ".";
        if (tollmere::lower(o.type) != "column" || control_.describe_unrecorded(a + "band") != "detail" ||
            control_.describe_unrecorded(a + "visible") == "0")
            continue;
        columns.emplace_back(to_long(control_.describe_unrecorded(a + "x")), o.name);
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].second != control_.get_column_name()) continue;
        if (backwards && i > 0) control_.set_column(columns[i - 1].second);
        if (!backwards && i + 1 < columns.size()) control_.set_column(columns[i + 1].second);
        return;
    }
}

bool DataWindowView::navigate(int qt_key) {
    if (!is_navigation(qt_key) || control_.row_count() < 1) return false;
    const long row = control_.get_row(), page = control_.rows_per_page();
    const long step = band_height(control_, "detail", 1);
    switch (qt_key) {
        case Qt::Key_Up: control_.scroll_to_row(std::max(1L, row - 1)); break;
        case Qt::Key_Down: control_.scroll_to_row(row + 1); break;
        // A page turns the rows and the current row together, so it keeps its place on screen.
        case Qt::Key_PageUp:
            control_.set_scroll_position(control_.scroll_position() - page * step);
            control_.scroll_to_row(std::max(1L, row - page));
            break;
        case Qt::Key_PageDown:
            control_.set_scroll_position(control_.scroll_position() + page * step);
            control_.scroll_to_row(row + page);
            break;
        case Qt::Key_Home: control_.scroll_to_row(1); break;
        case Qt::Key_End: control_.scroll_to_row(control_.row_count()); break;
    }
    return true;
}

// The wheel scrolls the page and leaves the current row where it is.
void DataWindowView::wheelEvent(QWheelEvent* event) {
    wheel_eighths_ += event->angleDelta().y();
    const int notches = wheel_eighths_ / kEighthsPerNotch;
    wheel_eighths_ -= notches * kEighthsPerNotch;
    if (notches == 0) return;
    const long step = band_height(control_, "detail", 1);
    control_.set_scroll_position(control_.scroll_position() - long(notches) * QApplication::wheelScrollLines() * step);
    changed();
    event->accept();
}

}  // namespace tollmere
