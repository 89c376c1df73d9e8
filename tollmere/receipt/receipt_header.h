// The bytes that open a receipt: the model's initialisation, the slip title centred in the line
// width (large or normal size), and the size of the body lines. Built whole as one text, so a
// header that fails half-way sends nothing.
#pragma once

#include <cstdint>
#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

// The settings the header reads, as they stand when it is called (NULL where a setting is NULL).
struct HeaderSettings {
    Text model;         // gs_printertype
    Text title;         // gs_title
    Text header_large;  // gs_header_large, "1" = large title
    Text detail_large;  // gs_detail_large, "1" = large body lines
    Nullable<std::int16_t> line_width;   // gi_prt_len
};

std::string build_receipt_header(const HeaderSettings& settings);

}  // namespace tollmere
