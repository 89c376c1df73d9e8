#include "tollmere/display/amount_gate.h"

#include "tollmere/base/text.h"

namespace tollmere {

bool amount_fits(const Text& text) {
    if (text.is_null()) return true;
    const long n = len(trim(text.value()));
    const bool has_point = text.value().find('.') != std::string::npos;
    return has_point ? n <= 12 : n <= 11;
}

}  // namespace tollmere
