/*
 * Tests LinkMessage's sixteen-byte form: Pack writes the message and wparam as four bytes each,
 * then lparam as eight, all in host byte order. Unpack gives back the same three fields from
 * Pack's output and refuses any length other than sixteen.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "gateway/host/link_message.h"

namespace zentor {
namespace {

TEST(LinkMessage, SixteenBytesInHostOrderMessageWParamLParam) {
    // The expected bytes are written lowest first, so on a big-endian host they would not match
    // Pack's host-order output and the test is skipped instead.
    if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "bytes written for a little-endian host";
    const LinkMessage m{0x500, 0x01020304, 0x1122334455667788};
    // 0x500 becomes 00 05 00 00, 0x01020304 becomes 04 03 02 01, and lparam's eight bytes follow,
    // lowest first.
    const LinkMessage::Bytes expected = {0x00, 0x05, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,
                                         0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(m.Pack(), expected);
}

TEST(LinkMessage, UnpackTakesBackWhatPackGaveAndOnlySixteenBytes) {
    // The extremes show that the full unsigned wparam range and a negative lparam both survive the
    // round trip.
    const LinkMessage cases[] = {
        {0x500, 0, 81},
        {0x0010, 0, 0},
        {0x500, std::numeric_limits<uint32_t>::max(), std::numeric_limits<int64_t>::min()},
        {0x500, 0, 0x10000 + 4242},
    };
    for (const auto& m : cases) {
        const auto bytes = m.Pack();
        const auto back = LinkMessage::Unpack(bytes.data(), bytes.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->message, m.message);
        EXPECT_EQ(back->wparam, m.wparam);
        EXPECT_EQ(back->lparam, m.lparam);
    }
    const unsigned char longer[17] = {};
    // One zeroed 17-byte buffer serves every size; 17 shows a longer input is refused rather than
    // cut to sixteen.
    for (size_t size : {0, 8, 15, 17}) EXPECT_FALSE(LinkMessage::Unpack(longer, size)) << size;
}

}  // namespace
}  // namespace zentor
