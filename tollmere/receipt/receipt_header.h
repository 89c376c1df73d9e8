// The bytes that open a receipt: the model's initialisation, the slip title centred in the line
// width (large or normal size), and the size of the body lines. Built whole as one text, so a
// header that fails half-way sends nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tollmere {

// The settings the header reads, as they stand when it is called (NULL where a setting is NULL).
struct HeaderSettings {
    std::optional<std::string> model;         // gs_printertype
    std::optional<std::string> title;         // gs_title
    std::optional<std::string> header_large;  // gs_header_large, "1" = large title
    std::optional<std::string> detail_large;  // gs_detail_large, "1" = large body lines
    std::optional<std::int16_t> line_width;   // gi_prt_len
};

std::string build_receipt_header(const HeaderSettings& settings);

}  // namespace tollmere
