// One stderr line for every request, reply, table download or key that the gateway does not
// deliver, always in the same form: whose it was (a slot, or a terminal's address), what it
// was, the exchange file it concerns and why. One search for "未送出" finds every loss.
#pragma once

#include <string>

namespace zentor {

// "<whose>的<what>未送出（TXT/<file>）：<why>"; `whose` may be empty when nobody is named.
std::string DroppedText(const std::string& whose, const std::string& what, const std::string& file,
                        const std::string& why);
// That text as one stderr line.
void ShowDropped(const std::string& whose, const std::string& what, const std::string& file, const std::string& why);

inline std::string SlotName(int slot) { return "槽" + std::to_string(slot); }

}  // namespace zentor
