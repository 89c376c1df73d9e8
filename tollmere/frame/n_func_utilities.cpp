// The small utilities of n_func: pauses, server time, computer name, pinyin, field and cut
// helpers, and the single-instance marker.
#include <iostream>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/database/reads_for_host.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"

namespace tollmere {

namespace {
// The marker other instances look for; the asterisks belong to the name.
const char* const kInstanceMarker = "*Velkaro.exe*";
}  // namespace

void n_func::of_delay(const Nullable<std::int32_t>& al_milliseconds) {
    if (al_milliseconds.is_null() || al_milliseconds.value() < 1) return;
    // Sleeps to the deadline on the runtime's elapsed time rather than spinning on it: the
    // caller is still blocked for at least the whole wait, but the processor is not.
    Clock& clock = g_.runtime().clock();
    const std::int64_t start = clock.elapsed_ms();
    const std::int64_t wait = al_milliseconds.value();
    for (;;) {
        const std::int64_t elapsed = clock.elapsed_ms() - start;
        if (elapsed >= wait) return;
        clock.sleep_ms(wait - elapsed);
    }
}

Nullable<DateTime> n_func::f_get_sysdatetime() {
    const ReadsForHost reads(g_.sqlca);
    Nullable<DateTime> ldt_now = DateTime();
    // The host reads why the read failed from sqlca, as it always has.
    (void)read_server_time(ldt_now);
    return ldt_now;
}

SqlResult n_func::read_server_time(Nullable<DateTime>& now) {
    return g_.sqlca.select_into("Select top 1 GetDate ( ) from sysobjects", {}, {Into(now)});
}

void n_func::of_getcomputername() {
    std::string ls_name = blanks(40);
    std::uint32_t ll_size = 40;
    g_.efunc().getcomputername(ls_name, ll_size);
    g_.var().gs_computer = ls_name.substr(0, ls_name.find('\0'));
}

Text n_func::f_get_spell(const Text& as_inputstring) {
    if (as_inputstring.is_null()) return Text();
    std::string ls_text = as_inputstring.value();
    g_.efunc().getpy(ls_text, 3);
    return upper(ls_text.substr(0, ls_text.find('\0')));
}

std::int16_t n_func::f_choose_code(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&,
                                   const Text&) {
    return 1;
}

Text n_func::pub_f_xsubs(const Text& s, const Nullable<char>& c, const Nullable<std::int16_t>& n) {
    const long field = n.is_null() ? 1 : n.value();
    if (s.is_null() || c.is_null()) return field == 1 ? Text() : Text(std::string());
    const std::string& text = s.value();
    const std::string separator(1, c.value());
    // A trail byte equal to the separator is half of a character, never a separator.
    std::vector<std::size_t> ends;
    for (std::size_t at = find_whole(text, separator); at != std::string::npos;
         at = find_whole(text, separator, at + 1))
        ends.push_back(at);
    ends.push_back(text.size());
    if (field < 1 || std::size_t(field) > ends.size()) return std::string();
    const std::size_t begin = field == 1 ? 0 : ends[std::size_t(field) - 2] + 1;
    return text.substr(begin, ends[std::size_t(field) - 1] - begin);
}

bool n_func::of_appruning(const Nullable<bool>& run_or_stop) {
    nvo_external_func& gefunc = g_.efunc();
    std::string ls_marker = kInstanceMarker;
    const std::int16_t li_atom = gefunc.globalfindatom(ls_marker);
    if (is_true(run_or_stop)) {
        if (li_atom != 0) return true;
        // Without its marker no later instance can see this one: running on unguarded is the
        // caller's choice, but not in silence.
        if (gefunc.globaladdatom(ls_marker) == 0)
            std::cerr << gbk_to_utf8("tollmere: 警告: 无法在" + utf8_to_gbk(gefunc.platform().atoms.folder().string()) +
                                     "建立单实例标记,不能防止程序重复运行")
                      << std::endl;
        return false;
    }
    if (li_atom == 0) return false;
    return gefunc.globaldeleteatom(li_atom) == 0;
}

Text n_func::of_intercept_string(const Text& as_string, const Nullable<std::int16_t>& ai_len) {
    if (as_string.is_null() || ai_len.is_null()) return Text();
    const std::string& text = as_string.value();
    const long limit = ai_len.value();
    if (limit >= len(text)) return text;
    std::string kept = left(text, limit);
    for (long i = 1; i <= limit; ++i) {
        if (!is_lead_byte(static_cast<unsigned char>(kept[i - 1]))) continue;
        if (i == limit) {
            kept.pop_back();  // the lead byte of a character cut in half
            break;
        }
        ++i;  // its trail byte
    }
    return kept;
}

}  // namespace tollmere
