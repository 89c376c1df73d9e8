#include <gtest/gtest.h>

#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"

namespace zentor {
namespace {

std::string Hex(const std::string& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : b) {
        if (!s.empty()) s += ' ';
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

struct WorkedFrame {
    uint8_t seq, more;
    std::string payload;
    const char* hex;
};

TEST(FrameCodec, WorkedFrames) {
    const WorkedFrame cases[] = {
        {1, 0, "LINK", "FF 15 00 07 01 00 4C 49 4E 4B 06 F0 0F"},
        {1, 0, "", "FF 15 00 03 01 00 02 F0 0F"},
        {1, 1, "QBKSCLB CPB ", "FF 15 00 0F 01 01 51 42 4B 53 43 4C 42 20 43 50 42 20 18 F0 0F"},
        {1, 0, std::string("SJCX") + "\x18\x05\x11\x09\x1E" + std::string(1, '\0'),
         "FF 15 00 0D 01 00 53 4A 43 58 18 05 11 09 1E 00 15 F0 0F"},
    };
    for (const auto& c : cases) {
        auto f = EncodeFrame(c.seq, c.more, c.payload);
        ASSERT_TRUE(f);
        EXPECT_EQ(Hex(*f), c.hex);
    }
}

TEST(FrameCodec, LengthBytesAndLimit) {
    auto f = EncodeFrame(1, 0, std::string(300, 'a'));
    ASSERT_TRUE(f);
    EXPECT_EQ(static_cast<unsigned char>((*f)[2]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>((*f)[3]), 0x2F);
    EXPECT_EQ(f->size(), 309u);
    EXPECT_TRUE(EncodeFrame(1, 0, std::string(kMaxPayload, 'a')));
    // One byte more would wrap the 16-bit length: no frame at all.
    EXPECT_FALSE(EncodeFrame(1, 0, std::string(kMaxPayload + 1, 'a')));
}

TEST(FrameCodec, NoFrameWhoseHeaderHoldsTheHeadPair) {
    struct Case {
        uint8_t seq;
        size_t size;
        bool refused;
    } const cases[] = {
        {1, 0xFF12, true},    // LEN FF 15
        {1, 0xFF11, false},   // LEN FF 14
        {0x15, 0x1FC, true},  // LEN 01 FF, SEQ 15
        {0x14, 0x1FC, false},
        {0x15, 0x1FB, false},
        {0x15, 0xFC, true},  // LEN 00 FF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(HeaderHoldsHead(c.seq, 1, c.size), c.refused);
        const std::string payload(c.size, 'a');
        const auto f = EncodeFrame(c.seq, 1, payload);
        EXPECT_EQ(!f, c.refused);
        if (!f) continue;
        // As the packet of a multi-frame message, between empty frames of the sequence.
        std::string bytes;
        for (uint8_t seq = 1; seq < c.seq; ++seq) bytes += *EncodeFrame(seq, 1, "");
        bytes += *f + *EncodeFrame(static_cast<uint8_t>(c.seq + 1), 0, "");
        std::vector<std::string> got;
        FrameDecoder d([&](const std::string& m) { got.push_back(m); });
        d.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(got, std::vector<std::string>{payload}) << "a frame that is made is read back";
    }
}

TEST(FrameCodec, EncodedFramesDecodeBack) {
    std::vector<std::string> got;
    FrameDecoder d([&](const std::string& m) { got.push_back(m); });
    for (const std::string p : {"LINK", "TEST\xFF\x15x", "DC  0002"}) {
        auto f = EncodeFrame(1, 0, p);
        d.Feed(f->data(), f->size());
    }
    // The FF 15 inside the second payload restarts the decoder: that message is lost.
    EXPECT_EQ(got, (std::vector<std::string>{"LINK", "DC  0002"}));
}

}  // namespace
}  // namespace zentor
