/*
 * Shows a message in a modal Qt message box: the sink's icon kind is mapped onto Qt's icon, the
 * title and text pass through qt_text, and the box sits over the sink's parent window until it is
 * closed.
 */
#include "tollmere/qt/qt_message_sink.h"

#include <QMessageBox>

#include "tollmere/qt/qt_text.h"

namespace tollmere {

int QtMessageSink::message_box(const std::string& title, const std::string& text, Icon icon) {
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None: shown = QMessageBox::NoIcon; break;
        case Icon::StopSign: shown = QMessageBox::Critical; break;
        case Icon::Information: shown = QMessageBox::Information; break;
        case Icon::Exclamation: shown = QMessageBox::Warning; break;
        case Icon::Question: shown = QMessageBox::Question; break;
    }
    QMessageBox box(shown, qt_text(title), qt_text(text), QMessageBox::Ok, parent_);
    box.exec();
    // The box offers only OK, so the answer is always 1.
    return 1;
}

}  // namespace tollmere
