// The bytes that close a receipt: the footer pieces (split at "~n") each centred, the second
// footer line right-aligned, the feed lines and the model's paper cut. Built whole as one text,
// which the line output sends as a single line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

struct FooterSettings {
    std::optional<bool> print_footer;         // the caller's footer_flag
    std::optional<std::string> footer;        // gs_footer
    std::optional<std::string> footinfo;      // gs_footinfo
    std::optional<std::int16_t> line_width;   // gi_prt_len
    std::optional<std::string> model;         // gs_printertype
    std::optional<std::string> cut;           // gs_cut: anything but "1" (NULL excepted) drops the cut
    int feed_lines = 5;                       // INI "emptyline"
};

std::string build_receipt_footer(const FooterSettings& settings);

}  // namespace tollmere
