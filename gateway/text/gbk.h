// GBK <-> UTF-8 at the gateway's edges (JSON parsing, console lines, file names), and the
// cleaning of host bytes before they go into a frame. Inside, every text is GBK bytes; these
// conversions never throw and never lose a convertible character.
#pragma once

#include <string>

namespace zentor {

std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);

// Opens the converters now; they stay open, so a line converted later needs no descriptor.
// Called at start, before the gateway can run short of descriptors.
void OpenConverters();

// True for the first byte of a double-byte GBK character.
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// True when a lead and a trail byte form a character that GBK maps (what any GBK decoder
// accepts); an unmapped pair such as A1 5C is false.
bool IsGbkChar(unsigned char lead, unsigned char trail);

// The one byte above ASCII that is a character by itself: "€" in GBK as this system reads it.
constexpr unsigned char kGbkEuro = 0x80;

// What the bytes at `at` hold: an ASCII byte, the one-byte "€", a character GBK maps (two
// bytes), a lead and a trail byte that GBK does not map (two bytes, to be replaced whole: the
// trail alone could read as a character of its own, a backslash or a quote), or a byte that
// begins none of these.
enum class GbkUnit { kAscii, kEuro, kChar, kUnmappedPair, kStray };
GbkUnit GbkUnitAt(const std::string& bytes, size_t at);

// Blanks added at the right, or only the leftmost `width` bytes kept, as PadOrCut does; but a
// double-byte unit that the cut would halve leaves "?" in place of its first byte, so the field
// keeps its width and never ends in half a character.
std::string PadOrCutWhole(const std::string& gbk, size_t width);

// The same bytes with every byte that is not part of a character GBK maps ("€" is one)
// replaced by '?', one for one, so fixed-width records keep their widths. 0xFF is never part
// of a character, so the result never holds a frame head FF 15.
std::string ReplaceNonGbk(const std::string& bytes);

}  // namespace zentor
