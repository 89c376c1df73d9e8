// Small byte-wise text helpers of the gateway: trimming, fixed widths, line splitting.
// All of them count bytes of GBK text and never look beyond the text they are given.
#pragma once

#include <string>
#include <vector>

namespace zentor {

// Removes blanks and control characters (bytes up to 0x20) at both ends.
std::string Trim(const std::string& text);

// Pads with blanks at the right or keeps only the leftmost `width` bytes.
std::string PadOrCut(const std::string& text, size_t width);

// Up to `width` bytes from `offset`; shorter (or empty) where the text ends first.
std::string Field(const std::string& text, size_t offset, size_t width);

// Trims `text`; returns the part before the first `sep` and leaves the rest in `text`.
// Without a separator the whole text is returned and `text` left empty.
std::string CutAt(std::string& text, char sep);

// Lines ended by CR, LF or CR LF; a last line without an ending counts too.
std::vector<std::string> SplitLines(const std::string& bytes);

std::string JoinLines(const std::vector<std::string>& lines);

// Decimal integer with an optional minus sign and nothing else.
bool ParseDecimal(const std::string& text, long long& value);

// At least one byte, and every byte a decimal digit: no sign, blank or fraction.
bool AllDigits(const std::string& text);

// The text with every control byte (below 0x20, and 0x7F) as '?', so that a value quoted in a
// line can never break it into two.
std::string OnOneLine(std::string text);

}  // namespace zentor
