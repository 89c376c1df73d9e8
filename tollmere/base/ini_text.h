// How the bytes of an INI file become the text its lines are read from, the same for every INI
// file: a UTF-16 file (by its byte-order mark) or a UTF-8 one (by its mark, or without one by
// holding characters from U+0800 up in valid UTF-8, which GBK text forms only by chance) is
// converted to the charset the values are wanted in, and every line end (LF, CR LF, a CR alone,
// CR CR LF) becomes one LF. What was not plain is named, so start-up can say it once.
#pragma once

#include <string>
#include <vector>

#include "tollmere/base/ini_file.h"

namespace tollmere {

// What the file was, where it was not what the reader takes by default (a mark of UTF-8 is
// plain: an editor that writes it says what the file is).
enum class IniReading { Utf16, Utf8WithoutMark, LoneCrLineEnds, CrCrLfLineEnds };

struct IniText {
    std::string text;  // in the wanted charset, each line ended by "\n" (the last maybe not)
    std::vector<IniReading> readings;
};

IniText ini_text(const std::string& bytes, IniFile::Charset charset);

// The one line (GBK) that says how a file was read, after "<what> <path>".
std::string ini_reading_text(IniReading reading);

}  // namespace tollmere
