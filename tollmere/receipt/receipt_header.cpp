/*
 * Builds the bytes that open a receipt from the model's HeaderCommandSet. It sends the init bytes,
 * then the title (large or normal size, centred), then the large-body command when detail_large is
 * "1". A missing or empty title skips the title part but keeps init and the body size.
 */
#include "tollmere/receipt/receipt_header.h"

#include "tollmere/port/column_padding.h"
#include "tollmere/receipt/printer_models.h"

namespace tollmere {

std::string build_receipt_header(const HeaderSettings& s) {
    const HeaderCommandSet& set = *printer_model(s.model).header;
    const bool has_title = !s.title.is_null() && !s.title->empty();
    std::string text(set.init);
    if (has_title) {
        if (set.has_size_commands && equals(s.header_large, Text("1"))) {
            Nullable<std::int16_t> width = s.line_width;
            // On a half-width model a width of 40 becomes 20. A NULL width stays NULL and goes to
            // pad_to_width as it is.
            if (!width.is_null() && set.large_title_in_half_width) width = static_cast<std::int16_t>(*width / 2);
            text += set.large_header;
            text += pad_to_width(s.title, width, kAlignCentre);
            text += '\n';
            text += set.init;
        } else {
            text += set.normal_title_open;
            text += pad_to_width(s.title, s.line_width, kAlignCentre);
            text += set.normal_title_close;
        }
    }
    if (set.has_size_commands && equals(s.detail_large, Text("1"))) text += set.large_detail;
    return text;
}

}  // namespace tollmere
