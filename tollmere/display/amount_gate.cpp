/*
 * Checks whether an amount's text fits a display and, when it does not, reports it on the dark
 * line.
 */
#include "tollmere/display/amount_gate.h"

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"

namespace tollmere {

bool amount_fits(const Text& text) {
    if (text.is_null()) return true;
    const long n = len(trim(text.value()));
    const bool has_point = text.value().find('.') != std::string::npos;
    // A point anywhere allows one more byte: "1234567890.5" is 12 bytes and fits, "123456789012"
    // is 12 without a point and fails.
    return has_point ? n <= 12 : n <= 11;
}

bool amount_fits_or_tell(const Text& text) {
    if (amount_fits(text)) return true;
    tell_display_dark("客显金额" + trim(printable(text.value())) + "超过11位,未显示");
    return false;
}

}  // namespace tollmere
