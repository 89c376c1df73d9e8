/*
 * Feeds FrameDecoder hand-built byte streams and checks which whole messages reach its callback.
 * The decoder looks for the head FF 15, reads LEN, SEQ and MORE, collects the payload and checks
 * the XOR byte, but never checks the tail. Frames with MORE 1 are joined in SEQ order 1, 2, 3
 * until a MORE 0 frame ends the message. A bad check byte, a SEQ gap, a LEN below 3, a head
 * arriving inside a frame, or content past kContentCapacity drops the whole message, and the
 * decoder waits for the next SEQ 1.
 */
#include <gtest/gtest.h>

#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"

namespace zentor {
namespace {

// Builds bytes from int values, for frames the encoder would refuse or that a case must spell out.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Unwraps EncodeFrame's result without a check, so each use passes a payload that it frames.
std::string F(uint8_t seq, uint8_t more, const std::string& p) { return *EncodeFrame(seq, more, p); }

// The frame with its check byte changed.
std::string BadCheck(std::string frame) {
    // The check byte sits three from the end, before the F0 0F tail; flipping its low bit makes it
    // disagree with the XOR of LEN through the payload.
    frame[frame.size() - 3] = static_cast<char>(frame[frame.size() - 3] ^ 0x01);
    return frame;
}

std::vector<std::string> Decode(const std::string& stream) {
    std::vector<std::string> got;
    FrameDecoder d([&](const std::string& m) { got.push_back(m); });
    d.Feed(stream.data(), stream.size());
    return got;
}

struct StreamCase {
    const char* name;
    std::string stream;
    std::vector<std::string> messages;
};

TEST(FrameDecoder, Streams) {
    // LEN 00 07, SEQ 1, MORE 0 and LINK, with no head or check, so each case can wrap its own
    // around it; the correct check byte is 06.
    const std::string link = B({0x00, 0x07, 0x01, 0x00}) + "LINK";
    // In these cases FF FF 15 is not taken as a head but FF FF FF 15 is, and a head that comes
    // inside a cut frame starts a new frame.
    const StreamCase cases[] = {
        {"plain frame", F(1, 0, "LINK"), {"LINK"}},
        {"noise before the head is skipped", "abc\x01\xF0" + F(1, 0, "LINK"), {"LINK"}},
        {"FF FF 15 is no head", B({0xFF, 0xFF, 0x15}) + link + B({0x06, 0xF0, 0x0F}), {}},
        {"FF FF FF 15 resynchronises", B({0xFF, 0xFF, 0xFF, 0x15}) + link + B({0x06, 0xF0, 0x0F}), {"LINK"}},
        {"tail is not checked", B({0xFF, 0x15}) + link + B({0x06, 0x00, 0x00}), {"LINK"}},
        {"bad XOR drops the frame", B({0xFF, 0x15}) + link + B({0x07, 0xF0, 0x0F}), {}},
        {"bad XOR then a good frame", B({0xFF, 0x15}) + link + B({0x07, 0xF0, 0x0F}) + F(1, 0, "SJCX"), {"SJCX"}},
        // Below LEN 3 a frame has no check byte: its message is broken.
        {"LEN 1 gives no message", B({0xFF, 0x15, 0x00, 0x01, 0x01, 0x00, 0x99}), {}},
        {"a LEN 1 middle frame breaks its message",
         F(1, 1, "TESTAAAA") + B({0xFF, 0x15, 0x00, 0x01, 0x02, 0x01, 0x42}) + F(3, 0, "CCCC") + F(1, 0, "LINK"), {"LINK"}},
        {"a LEN 2 middle frame breaks its message",
         F(1, 1, "TESTAAAA") + B({0xFF, 0x15, 0x00, 0x02, 0x02, 0x01, 0x42, 0x42}) + F(3, 0, "CCCC"), {}},
        // Every header byte goes into the check: 01 ^ 41 42 00 07 01 00 ^ "LINK" = 04.
        {"LEN 0: the next six bytes are a header without a head",
         B({0xFF, 0x15, 0x00, 0x00, 0x01, 0x00}) + B({0x41, 0x42, 0x00, 0x07, 0x01, 0x00}) + "LINK" +
             B({0x04, 0xF0, 0x0F}),
         {"LINK"}},
        {"two frames joined", F(1, 1, "DC  ") + F(2, 0, "0002"), {"DC  0002"}},
        {"SEQ gap drops until the next SEQ 1",
         F(1, 1, "DC  ") + F(3, 0, "0002") + F(2, 0, "LINK") + F(1, 0, "SJCX"), {"SJCX"}},
        {"a new SEQ 1 drops the partial message", F(1, 1, "DC  ") + F(1, 0, "LINK"), {"LINK"}},
        {"FF 15 inside a payload restarts there",
         B({0xFF, 0x15, 0x00, 0x0B, 0x01, 0x00}) + "AB" + B({0xFF, 0x15}) + link + B({0x06, 0xF0, 0x0F}), {"LINK"}},
        {"a cut frame stays pending until the next head", F(1, 0, "LINK").substr(0, 8) + F(1, 0, "SJCX"), {"SJCX"}},
        // A broken message is dropped whole, up to the next SEQ 1: none of its frames goes on.
        {"a bad middle check byte drops the frames after it",
         F(1, 1, "TEST") + BadCheck(F(2, 1, "part-two")) + F(3, 0, "part-three") + F(1, 0, "LINK"), {"LINK"}},
        {"a bad last check byte, then the next SEQ", F(1, 1, "TEST") + BadCheck(F(2, 0, "two")) + F(3, 0, "three"), {}},
        {"a middle frame cut short by the next head",
         F(1, 1, "TEST") + F(2, 1, "part-two").substr(0, 9) + F(3, 0, "part-three") + F(1, 0, "LINK"), {"LINK"}},
        {"a frame cut inside its header", F(1, 1, "TEST") + F(2, 1, "two").substr(0, 4) + F(2, 0, "two"), {}},
        {"a one-frame message cut short by a SEQ 2", F(1, 0, "TEST1").substr(0, 8) + F(2, 0, "more"), {}},
        {"a cut frame before a SEQ 1 loses only its own message",
         F(1, 1, "TEST").substr(0, 8) + F(1, 1, "TE") + F(2, 0, "ST"), {"TEST"}},
    };
    // Each case gets a fresh decoder, so no state carries from one case to the next.
    for (const auto& c : cases) EXPECT_EQ(Decode(c.stream), c.messages) << c.name;
}

TEST(FrameDecoder, ByteByByteEqualsWhole) {
    // Single bytes must give what one Feed call gives, so the decoder keeps its place between
    // calls: TEST, 12 and 3 join into TEST123 before LINK.
    const std::string s = F(1, 1, "TEST") + F(2, 1, "12") + F(3, 0, "3") + F(1, 0, "LINK");
    std::vector<std::string> got;
    FrameDecoder d([&](const std::string& m) { got.push_back(m); });
    for (char c : s) d.FeedByte(static_cast<uint8_t>(c));
    EXPECT_EQ(got, (std::vector<std::string>{"TEST123", "LINK"}));
}

TEST(FrameDecoder, MessageLongerThanContentBufferIsDroppedWhole) {
    // Two frames of 60000 bytes exceed the 102401-byte content buffer.
    const std::string part(60000, 'x');
    // TEST plus 60000 plus 60000 is 120004 bytes, over the capacity, so both frames are lost and
    // only LINK, a new SEQ 1, arrives.
    const std::string s = F(1, 1, "TEST" + part) + F(2, 0, part) + F(1, 0, "LINK");
    EXPECT_EQ(Decode(s), std::vector<std::string>{"LINK"});
    // Exactly at capacity still arrives.
    const std::string a(FrameDecoder::kContentCapacity - 60000, 'y');
    auto got = Decode(F(1, 1, a) + F(2, 0, part));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), FrameDecoder::kContentCapacity);
}

TEST(FrameDecoder, StatesAsDocumented) {
    FrameDecoder d([](const std::string&) {});
    // A fresh decoder waits for the head; FF 15 moves it to the header, and the header bytes LEN
    // 00 07, SEQ 01, MORE 01 move it on to the content.
    EXPECT_EQ(d.state(), FrameDecoder::kWaitSync);
    d.FeedByte(0xFF);
    d.FeedByte(0x15);
    EXPECT_EQ(d.state(), FrameDecoder::kHeader);
    for (int b : {0x00, 0x07, 0x01, 0x01}) d.FeedByte(static_cast<uint8_t>(b));
    EXPECT_EQ(d.state(), FrameDecoder::kContent);
}

}  // namespace
}  // namespace zentor
