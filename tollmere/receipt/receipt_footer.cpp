/*
 * Builds the bytes that close a receipt from FooterSettings. It adds the centred footer pieces,
 * the right-aligned footinfo line, the feed lines and then the model's cut bytes. Everything is
 * returned as one string for the line output to send.
 */
#include "tollmere/receipt/receipt_footer.h"

#include <string>

#include "tollmere/base/text.h"
#include "tollmere/port/column_padding.h"
#include "tollmere/receipt/printer_models.h"

namespace tollmere {

std::string build_receipt_footer(const FooterSettings& s) {
    std::string text;
    if (is_true(s.print_footer) && !s.footer.is_null() && !s.footer->empty()) {
        const std::string kSeparator = "~n";
        std::size_t start = 0;
        while (true) {
            const std::size_t at = find_whole(*s.footer, kSeparator, start);
            text += '\n';
            // When at is npos, at - start wraps round, but substr stops at the string's end, so
            // the last piece takes the rest. For example, "A~nB" gives "A" and "B", each after its
            // own line feed.
            text += pad_to_width(s.footer->substr(start, at - start), s.line_width, kAlignCentre);
            if (at == std::string::npos) break;
            start = at + kSeparator.size();
        }
    }
    // A footinfo made only of blanks adds no line.
    if (!s.footinfo.is_null() && s.footinfo->find_first_not_of(' ') != std::string::npos) {
        text += '\n';
        text += pad_to_width(s.footinfo, s.line_width, kAlignRight);
    }
    // A NULL gs_cut keeps the cut: only a set value other than "1" drops it.
    const bool cut_wanted = !differs(s.cut, Text("1"));
    if (s.feed_lines > 0) text.append(static_cast<std::size_t>(s.feed_lines), '\n');
    if (cut_wanted) text += printer_model(s.model).cut;
    return text;
}

}  // namespace tollmere
