// Paper sizes between the numbers callers use (the Windows paper-size values, 1 = letter,
// 9 = A4, ..., 256 = user-defined) and the scheduler's media names (PWG 5101.1 self-describing
// names such as "iso_a4_210x297mm"). Sizes in tenths of a millimetre, as the callers count them.
#pragma once

#include <optional>
#include <string>

namespace tollmere::cups {

constexpr int paper_user = 256;

// The media name of a paper number; "" when the number names no paper.
std::string media_for_paper(int number);
// The first paper number whose media has this size; paper_user for any other known media,
// 0 for a text that is no media name.
int paper_for_media(const std::string& media);

struct PaperDimensions {
    int width = 0;   // tenths of a millimetre
    int length = 0;
};
std::optional<PaperDimensions> media_dimensions(const std::string& media);
// A custom media name of this size; "" for a size below 1.
std::string custom_media(PaperDimensions size);

}  // namespace tollmere::cups
