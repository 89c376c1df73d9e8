// Turns the host's reply (R<n>.txt as a JSON object) into the payload sent to the terminal.
// "LXM" is padded/cut to four bytes before it is compared; "IP" must be present. A field cut to
// its width keeps whole characters: one the cut would halve leaves "?" in its place. A reply that
// gives no payload says why, in words for a person.
#pragma once

#include <optional>
#include <string>

#include "gateway/files/host_json.h"

namespace zentor {

struct ReplyResult {
    bool ok = false;                     // false: the reply is unusable (nothing sent or logged)
    std::optional<std::string> payload;  // empty for a code that gets no answer
    std::string why;                     // without a payload: why nothing is sent (GBK)
};

ReplyResult BuildReplyPayload(const HostJson& reply);

}  // namespace zentor
