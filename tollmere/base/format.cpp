/*
 * Renders an amount or a date-time through a picture string. format_number rounds the amount to
 * the picture's fraction places, then pads, trims and groups the digits by the picture's marks.
 * format_datetime walks the picture from left to right, replacing each token it knows with a field
 * and copying every other character.
 */
#include "tollmere/base/format.h"

#include <cstdio>

#include "tollmere/base/text.h"

namespace tollmere {

std::string format_number(const Decimal& value, const std::string& picture) {
    std::size_t dot = picture.find('.');
    std::string int_pic = picture.substr(0, dot);
    std::string frac_pic = dot == std::string::npos ? std::string() : picture.substr(dot + 1);
    int places = 0, required_places = 0;
    // In the fraction, a '0' is a digit that is always shown, and a '#' is one that is dropped
    // when it is a trailing zero.
    for (char c : frac_pic) {
        if (c == '0') ++required_places;
        if (c == '0' || c == '#') ++places;
    }
    if (places > 4) places = 4;
    if (required_places > places) required_places = places;
    std::string fixed = value.round(places).fixed(places);
    bool negative = !fixed.empty() && fixed[0] == '-';
    if (negative) fixed.erase(0, 1);
    std::size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : fixed.substr(point + 1);
    while (int(frac.size()) > required_places && !frac.empty() && frac.back() == '0') frac.pop_back();

    int min_digits = 0;
    for (char c : int_pic) min_digits += c == '0';
    if (int(whole.size()) < min_digits) whole.insert(0, std::size_t(min_digits) - whole.size(), '0');
    // With no '0' before the point, a zero whole part vanishes: 0.5 under "#.##" prints ".5".
    if (min_digits == 0 && whole == "0") whole.clear();
    if (int_pic.find(',') != std::string::npos) {
        std::string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A comma goes before each digit that has a multiple of three digits after it, so
            // "1234" becomes "1,234".
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
            grouped += whole[i];
        }
        whole = grouped;
    }
    std::string out = whole;
    if (!frac.empty()) out += "." + frac;
    if (out.empty()) out.assign(1, '0');
    bool zero = out.find_first_not_of("0.,") == std::string::npos;
    if (negative && !zero) out.insert(0, 1, '-');
    return out;
}

std::string format_datetime(const DateTime& t, const std::string& picture) {
    std::string out;
    // The picture is matched in lower case, so "YYYY" works, but the other characters are copied
    // as the picture wrote them.
    const std::string p = lower(picture);
    bool after_hour = false;
    auto two = [](int v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", v);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < p.size();) {
        auto at = [&](const char* token) { return p.compare(i, std::string(token).size(), token) == 0; };
        if (at("yyyy")) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04d", t.year());
            out += buf, i += 4;
        } else if (at("yy")) {
            out += two(t.year() % 100), i += 2;
        } else if (at("mm")) {
            std::size_t next = p.find_first_not_of(": ", i + 2);
            // mm means minutes after an hh, or when the next character past any ':' and blanks
            // starts "ss"; otherwise it means the month, so "yyyy-mm-dd hh:mm" gives the month,
            // then the minutes.
            bool minutes = after_hour || (next != std::string::npos && p.compare(next, 2, "ss") == 0);
            out += two(minutes ? t.minute() : t.month()), i += 2;
            after_hour = false;
        } else if (at("dd")) {
            out += two(t.day()), i += 2;
        } else if (at("hh")) {
            out += two(t.hour()), i += 2;
            after_hour = true;
        } else if (at("ss")) {
            out += two(t.second()), i += 2;
        } else if (at("fff")) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%03d", t.millisecond());
            out += buf, i += 3;
        } else {
            out += picture[i++];
        }
    }
    return out;
}

}  // namespace tollmere
