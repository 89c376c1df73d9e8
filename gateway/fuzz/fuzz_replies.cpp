// A host's reply file, from arbitrary bytes, through the checks the send thread makes: read
// as lines, parsed as one JSON object, built into the payload of its code. Whatever is refused
// says why; a payload keeps the widths of its code and holds whole characters only, and either
// no frame is made of it or the frame made is read back by a terminal's decoder as that very
// payload.
// fuzz-options: -max_len=70000 (replies as long as one frame)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gateway/files/host_json.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"
#include "gateway/reply/reply_payload.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto json = zentor::HostJson::Parse(zentor::JoinLines(zentor::SplitLines(bytes)), &why);
    if (!json) {
        Check(!why.empty());
        return 0;
    }
    const zentor::ReplyResult r = zentor::BuildReplyPayload(*json);
    if (!r.ok || !r.payload) {
        Check(!r.why.empty() && !r.payload);
        return 0;
    }
    const std::string& payload = *r.payload;
    const std::string code = zentor::PadOrCut(*json->Get("LXM"), 4);
    Check(payload.compare(0, 4, code) == 0);
    if (code == "YECX") Check(payload.size() == 4 + 6);
    if (code == "XF  ") Check(payload.size() == 4 + 1 + 6 + 6 + 25 + json->Get("Content")->size());
    Check(zentor::ReplaceNonGbk(payload) == payload);  // whole characters only, cut fields included
    const auto frame = zentor::EncodeFrame(1, 0, payload);
    if (!frame) {
        Check(payload.size() > zentor::kMaxPayload || zentor::HeaderHoldsHead(1, 0, payload.size()));
        return 0;
    }
    std::vector<std::string> messages;
    zentor::FrameDecoder decoder([&](const std::string& m) { messages.push_back(m); });
    decoder.Feed(frame->data(), frame->size());
    Check(messages.size() == 1 && messages[0] == payload);
    return 0;
}
