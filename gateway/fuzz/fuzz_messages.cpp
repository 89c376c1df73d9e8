// Terminal bytes through the frame decoder into the dispatch, as the receive thread does it.
// Every request file built from them must be valid GBK and one JSON object whose values come
// back as the payload's fields; every reply text must build a payload or fail cleanly.
// fuzz-options: -max_len=110000 (above the 102401-byte message bound, where messages are dropped)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gateway/files/host_json.h"
#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"
#include "gateway/log/log_masker.h"
#include "gateway/reply/reply_payload.h"
#include "gateway/request/dispatch.h"
#include "gateway/request/request_file.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace {

struct Checker : zentor::MessageHandler {
    void AnswerTime() override {}
    void AnswerLink() override {}
    void AnswerTest(const std::string& text) override {
        // The echo comes back to a terminal's decoder as the one message it was, however many
        // FF 15 it holds; it is refused only past one frame's payload, or for FF 15 so many
        // that 255 frames cannot keep them apart.
        const auto frames = zentor::EncodeMessage(text);
        if (text.size() > zentor::kMaxPayload) {
            if (frames) std::abort();
            return;
        }
        if (!frames) {
            size_t pairs = 0;
            for (size_t at = text.find("\xFF\x15"); at != std::string::npos; at = text.find("\xFF\x15", at + 1))
                ++pairs;
            if (pairs < 64) std::abort();
            return;
        }
        std::vector<std::string> got;
        zentor::FrameDecoder decoder([&](const std::string& m) { got.push_back(m); });
        decoder.Feed(frames->data(), frames->size());
        if (got.size() != 1 || got[0] != text) std::abort();
    }
    void ForwardRequest(int code, const std::string& text) override {
        const auto lines = zentor::BuildRequestFile(code, text, "127.0.0.1");
        // Valid GBK throughout: every byte above 0x7F is the euro sign or half of a character
        // GBK maps.
        for (const auto& l : lines) {
            for (size_t i = 0; i < l.size(); ++i) {
                const auto c = static_cast<unsigned char>(l[i]);
                if (c < 0x80 || c == zentor::kGbkEuro) continue;
                if (i + 1 >= l.size() || !zentor::IsGbkChar(c, static_cast<unsigned char>(l[i + 1]))) std::abort();
                ++i;
            }
        }
        auto json = zentor::HostJson::Parse(zentor::JoinLines(lines));
        if (!json || !json->Get("LXM") || !json->Get("IP")) std::abort();
        zentor::MaskPasswords(lines);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Checker checker;
    zentor::FrameDecoder decoder([&](const std::string& m) { zentor::DispatchMessage(m, checker); });
    decoder.Feed(bytes.data(), bytes.size());
    // The bare bytes as one message too, so the dispatch sees payloads without framing.
    zentor::DispatchMessage(bytes, checker);
    // And as a host reply file.
    if (auto reply = zentor::HostJson::Parse(bytes)) zentor::BuildReplyPayload(*reply);
    zentor::MaskPasswords(zentor::SplitLines(bytes));
    return 0;
}
