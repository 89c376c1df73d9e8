/*
 * Converts text between the library's GBK bytes and Qt's QString, going through UTF-8 both ways.
 */
#include "tollmere/qt/qt_text.h"

#include "tollmere/base/charset.h"

namespace tollmere {

QString qt_text(const std::string& gbk) { return QString::fromStdString(gbk_to_utf8(gbk)); }

std::string gbk_text(const QString& shown) { return utf8_to_gbk(shown.toStdString()); }

}  // namespace tollmere
