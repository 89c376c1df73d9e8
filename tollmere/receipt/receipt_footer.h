// The bytes that close a receipt: the footer pieces (split at "~n") each centred, the second
// footer line right-aligned, the feed lines and the model's paper cut. Built whole as one text,
// which the line output sends as a single line.
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

struct FooterSettings {
    Nullable<bool> print_footer;         // the caller's footer_flag
    Text footer;        // gs_footer
    Text footinfo;      // gs_footinfo
    Nullable<std::int16_t> line_width;   // gi_prt_len
    Text model;         // gs_printertype
    Text cut;           // gs_cut: anything but "1" (NULL excepted) drops the cut
    int feed_lines = 5;                       // INI "emptyline"
};

std::string build_receipt_footer(const FooterSettings& settings);

}  // namespace tollmere
