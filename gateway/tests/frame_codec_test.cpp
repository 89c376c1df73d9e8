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
