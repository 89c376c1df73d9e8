/*
 * Checks frame encoding against worked byte strings, then proves through FrameDecoder that what is
 * encoded reads back. A frame is FF 15, a two-byte big-endian LEN counting SEQ, MORE, the payload
 * and the check byte, then SEQ, MORE, the payload, a check byte that XORs LEN through the payload,
 * and the tail F0 0F. In the first worked case, 00^07^01^00^'L'^'I'^'N'^'K' comes to 06.
 * EncodeFrame yields no frame when the pair FF 15 would appear past its head, whether in LEN, SEQ,
 * the payload or next to the check byte. EncodeMessage cuts a message into SEQ-numbered frames
 * around such pairs, and each round trip must give the message back whole.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gateway/frame/frame_codec.h"
#include "gateway/frame/frame_decoder.h"

namespace zentor {
namespace {

// Renders bytes as uppercase two-digit hex joined by single spaces, the form of the expected
// strings; c is unsigned, so the shift by 4 leaves the high nibble alone.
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
    // MORE 1 in the third case marks a frame with more to follow; the last case keeps a NUL in its
    // payload because that byte is added as a std::string of explicit length.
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
    // LEN is 300 payload bytes plus 3, 303 or 0x012F, high byte first; the frame adds 9 bytes of
    // head, LEN, SEQ, MORE, check and tail to the payload.
    EXPECT_EQ(static_cast<unsigned char>((*f)[2]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>((*f)[3]), 0x2F);
    EXPECT_EQ(f->size(), 309u);
    EXPECT_TRUE(EncodeFrame(1, 0, std::string(kMaxPayload, 'a')));
    // One byte more would wrap the 16-bit length: no frame at all.
    EXPECT_FALSE(EncodeFrame(1, 0, std::string(kMaxPayload + 1, 'a')));
}

// The sizes are picked so that LEN, which is size + 3, or LEN's low byte followed by SEQ, spells
// FF 15: 0xFF12 gives FF 15, 0x1FC gives 01 FF before SEQ 15, 0xFC gives 00 FF. Each near miss
// changes one byte.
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
        // The predicate and the encoder must agree: a header it flags yields no frame.
        EXPECT_EQ(HeaderHoldsHead(c.seq, 1, c.size), c.refused);
        const std::string payload(c.size, 'a');
        const auto f = EncodeFrame(c.seq, 1, payload);
        EXPECT_EQ(!f, c.refused);
        if (!f) continue;
        // As the packet of a multi-frame message, between empty frames of the sequence.
        std::string bytes;
        // A message starts only at SEQ 1, so empty MORE 1 frames fill SEQ 1 to c.seq - 1 and an
        // empty MORE 0 frame closes it; for SEQ 1 the loop adds nothing.
        for (uint8_t seq = 1; seq < c.seq; ++seq) bytes += *EncodeFrame(seq, 1, "");
        bytes += *f + *EncodeFrame(static_cast<uint8_t>(c.seq + 1), 0, "");
        std::vector<std::string> got;
        FrameDecoder d([&](const std::string& m) { got.push_back(m); });
        d.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(got, std::vector<std::string>{payload}) << "a frame that is made is read back";
    }
}

TEST(FrameCodec, NoFrameHoldsTheHeadPairPastItsHead) {
    struct Case {
        const char* name;
        std::string payload;
        bool refused;
    } const cases[] = {
        {"the pair inside", std::string("TEST\xFF\x15x"), true},
        {"the pair at the start", std::string("\xFF\x15"), true},
        // LEN 00 09, SEQ 1, MORE 0 and "TEST\xF4\xFF" fold to the check byte 15, behind the FF.
        {"a last FF before a check byte 15", std::string("TEST\xF4\xFF"), true},
        {"a last FF before another check byte", std::string("TEST\xF5\xFF"), false},
        {"15 before FF", std::string("TEST\x15\xFFx"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = EncodeFrame(1, 0, c.payload);
        EXPECT_EQ(!f, c.refused);
        if (f) {
            // Starting the search at index 1 skips the frame's own head.
            EXPECT_EQ(f->find("\xFF\x15", 1), std::string::npos);
        }
    }
}

// The frames of EncodeMessage's bytes, as a terminal would split them.
std::vector<std::string> Payloads(const std::string& bytes, std::vector<int>* seqs = nullptr) {
    // Walks frames by LEN alone and trusts the encoder's output: the payload starts 6 bytes in and
    // holds LEN - 3 bytes, and the next frame starts LEN + 6 bytes on, past head, LEN and tail.
    // SEQ is the fifth byte.
    std::vector<std::string> payloads;
    for (size_t at = 0; at + 6 <= bytes.size();) {
        const size_t len = static_cast<unsigned char>(bytes[at + 2]) * 256u + static_cast<unsigned char>(bytes[at + 3]);
        payloads.push_back(bytes.substr(at + 6, len - 3));
        if (seqs) seqs->push_back(static_cast<unsigned char>(bytes[at + 4]));
        at += len + 6;
    }
    return payloads;
}

// Every message a terminal's decoder makes of these bytes.
std::vector<std::string> DecodedMessages(const std::string& bytes) {
    std::vector<std::string> got;
    FrameDecoder d([&](const std::string& m) { got.push_back(m); });
    d.Feed(bytes.data(), bytes.size());
    return got;
}

TEST(FrameCodec, AMessageHoldingTheHeadPairGoesAsFramesReadBackWhole) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<std::string> payloads;  // empty: only read back whole
    } const cases[] = {
        {"one frame when it can", "TEST123", {"TEST123"}},
        {"a two-frame echo: FF ends the first, 15 starts the second", std::string("TEST\xFF\x15" "abc"),
         {"TEST\xFF", "\x15" "abc"}},
        {"pairs back to back", std::string("\xFF\x15\xFF\x15"), {"\xFF", "\x15\xFF", "\x15"}},
        {"FF FF 15", std::string("TEST\xFF\xFF\x15"), {"TEST\xFF\xFF", "\x15"}},
        {"a last FF whose check byte would be 15", std::string("TEST\xF4\xFF"), {"TEST\xF4", "\xFF"}},
        {"65,298 bytes, whose LEN would be FF 15", "TEST" + std::string(65294, 'e'),
         {"TEST" + std::string(65293, 'e'), "e"}},
        {"a pair in a full frame", std::string(30000, 'a') + "\xFF\x15" + std::string(35530, 'b'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = EncodeMessage(c.message);
        ASSERT_TRUE(bytes);
        std::vector<int> seqs;
        const auto payloads = Payloads(*bytes, &seqs);
        // A case with no expected payloads checks only numbering and the round trip.
        if (!c.payloads.empty()) {
            EXPECT_EQ(payloads, c.payloads);
        }
        // SEQs must run 1, 2, 3 without a gap, since a gap breaks the message for the decoder.
        for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], static_cast<int>(i + 1));
        EXPECT_EQ(DecodedMessages(*bytes), std::vector<std::string>{c.message});
    }
    // Frames of 15 16 FF: at SEQ EE the check byte would be 15, so that frame ends before its
    // FF, and at SEQ EF the FF alone would have the check byte 15 too: an empty frame takes EF.
    std::string thick = "\xFF";
    // A leading FF and a closing 15 put a pair at every joint, so each needs a frame boundary and
    // SEQ climbs past EF.
    for (int i = 0; i < 240; ++i) thick += "\x15\x16\xFF";
    thick += "\x15";
    const auto framed = EncodeMessage(thick);
    ASSERT_TRUE(framed);
    std::vector<int> seqs;
    const auto payloads = Payloads(*framed, &seqs);
    ASSERT_GT(payloads.size(), 0xEFu);
    // Indexes are SEQ - 1 because the first payload has SEQ 1.
    EXPECT_EQ(payloads[0xEE - 1], "\x15\x16");
    EXPECT_EQ(payloads[0xEF - 1], "");
    EXPECT_EQ(payloads[0xF0 - 1], "\xFF");
    for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], static_cast<int>(i + 1));
    EXPECT_EQ(DecodedMessages(*framed), std::vector<std::string>{thick});

    // Seeded random messages thick with FF and 15: each reads back as itself.
    std::mt19937 rng(41);
    // FF and 15 form pairs, and F4 is the byte that brought a check byte to 15 in the cases above.
    const char bytes[] = {'\xFF', '\x15', '\xF4', 'a'};
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 299, the empty message included; the fixed seed lets a failing
        // round be replayed from its printed number.
        std::string m(rng() % 300, 'a');
        for (char& b : m) b = bytes[rng() % 4];
        const auto framed = EncodeMessage(m);
        ASSERT_TRUE(framed) << round;
        ASSERT_EQ(DecodedMessages(*framed), std::vector<std::string>{m}) << round;
    }
}

TEST(FrameCodec, AMessageNoFramesCanCarryIsRefused) {
    EXPECT_FALSE(EncodeMessage(std::string(kMaxPayload + 1, 'a'))) << "longer than one frame";
    std::string pairs;
    // Each pair needs a cut inside it, so 300 pairs need 301 frames, more than a one-byte SEQ
    // counting from 1 can number.
    for (int i = 0; i < 300; ++i) pairs += "\xFF\x15";
    EXPECT_FALSE(EncodeMessage(pairs)) << "more than 255 frames";
}

}  // namespace
}  // namespace zentor
