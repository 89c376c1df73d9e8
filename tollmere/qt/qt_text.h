// The Qt edge of the text rule: GBK bytes inside the library, QString (UTF-16) on the screen.
#pragma once

#include <QString>
#include <string>

namespace tollmere {

QString qt_text(const std::string& gbk);
std::string gbk_text(const QString& shown);

}  // namespace tollmere
