// Messages for a person: one UTF-8 line "Zentor: <text>" on stderr, from any thread. Writing
// never waits: a line that stderr cannot take whole at once is dropped and counted (a part that
// went out is ended by a line break), and the count goes out with the next line that gets
// through, so an unread stderr never stops the gateway.
#pragma once

#include <string>

namespace zentor {

// Returns false when the line was dropped.
bool ShowMessage(const std::string& gbk_text);

// Inside a catch block: one line "<where>: <what was caught>". Never throws.
void ShowCaught(const char* where) noexcept;

}  // namespace zentor
