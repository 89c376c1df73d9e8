// Masks the values of the keys "PW" and "CardPW" in the lines of a request or reply file
// before they go to a daily log, so no log ever holds a password. Works on the JSON-ish
// text as a stream of tokens, so a value that merely reads "PW" is never taken for a key.
#pragma once

#include <string>
#include <vector>

namespace zentor {

inline constexpr const char* kMaskedValue = "******";

std::vector<std::string> MaskPasswords(const std::vector<std::string>& lines);

}  // namespace zentor
