#include "tollmere/frame/setting_limits.h"

#include <iostream>
#include <optional>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/settings_file.h"

namespace tollmere {
namespace {

constexpr std::int32_t kMsPerTenth = 100;

std::string pos_value(const n_global& gvar, const char* key, const char* fallback) {
    return read_settings_file(gvar).read_text("pos", key, fallback);
}

// A number below 0 as written (sign, digits, a fraction), however many digits it has: too long
// for the money type it is still below 1 ms.
bool negative_number(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text[start] != '-') return false;
    const std::size_t end = text.find_last_not_of(' ') + 1;
    bool digit = false, point = false;
    for (std::size_t i = start + 1; i < end; ++i) {
        if (text[i] >= '0' && text[i] <= '9') digit = digit || text[i] != '0';
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

}  // namespace

void warn_setting(n_global& gvar, const std::string& key, const std::string& value, const std::string& taken) {
    if (!gvar.warned_settings.insert(key).second) return;
    const std::string file = path_text(settings_file(gvar).filename());
    std::cerr << gbk_to_utf8("tollmere: 警告: " + file + " [pos] " + key + "=" + value + "超出范围,改用" + taken) << std::endl;
}

std::int16_t line_width_setting(n_global& gvar, const IniFile& settings) {
    const std::string value = settings.read_text("pos", "prt_len", "40");
    // Read the way the runtime reads a number (a fraction is cut), but never through 16 bits.
    const std::optional<Decimal> number = Decimal::parse(value);
    const std::int64_t width = number ? number->truncated() : 0;
    if (width >= 1 && width <= kLargestLineWidth) return static_cast<std::int16_t>(width);
    warn_setting(gvar, "prt_len", value, "行宽40");
    return kDefaultLineWidth;
}

std::int32_t line_pause_setting(n_global& gvar) {
    const std::string tenths = pos_value(gvar, "print_time_row", "1");
    if (tenths == "0") return 0;
    // Read in units of the money type but without its range, so that no value, however long,
    // reaches the money arithmetic that refuses it.
    const std::optional<__int128> units = Decimal::parse_units(tenths);
    constexpr __int128 kUnitsPerTenth = Decimal(1).units();
    // Below 0 the pause is below 1 ms, which is none, however far below it is.
    if (negative_number(tenths)) return 0;
    if (!units) {
        warn_setting(gvar, "print_time_row", tenths, "1(0.1秒)");
        return kDefaultLinePauseTenths * kMsPerTenth;
    }
    if (*units > kLargestLinePauseTenths * kUnitsPerTenth) {
        warn_setting(gvar, "print_time_row", tenths, "50(5秒)");
        return kLargestLinePauseTenths * kMsPerTenth;
    }
    // A pause of less than a millisecond is none.
    return static_cast<std::int32_t>(*units * kMsPerTenth / kUnitsPerTenth);
}

std::int32_t byte_pause_setting(n_global& gvar) {
    // At full width: a value past 32 bits is out of range, never the small one its low bits hold.
    const IniFile settings = read_settings_file(gvar);
    const long ms = settings.read_int("pos", "print_time", 0);
    if (ms >= 0 && ms <= kLargestBytePauseMs) return static_cast<std::int32_t>(ms);
    warn_setting(gvar, "print_time", settings.read_text("pos", "print_time", "0"), "8毫秒");
    return kOutOfRangeBytePauseMs;
}

}  // namespace tollmere
