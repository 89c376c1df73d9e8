/*
 * Checks the test client against frames built by EncodeFrame: only an intact frame is accepted,
 * each canned request has a fixed byte length, and each ask button passes its own code to the
 * callback given at construction.
 */
#include <gtest/gtest.h>

#include "gateway/client/test_client.h"
#include "gateway/frame/frame_codec.h"

namespace zentor {
namespace {

// Rejected cases: one bit flipped at byte 10, byte 12 set to zero, the first 9 bytes only, an
// empty string, and a correctly encoded frame with a 1200-byte payload.
TEST(TestClient, AcceptsOnlyWholeCheckedFrames) {
    const std::string good = *EncodeFrame(1, 0, "LINK");
    EXPECT_EQ(AcceptClientFrame(good), std::string("LINK"));
    std::string bad_xor = good;
    bad_xor[10] ^= 1;
    std::string bad_tail = good;
    bad_tail[12] = 0;
    for (const auto& b : {bad_xor, bad_tail, good.substr(0, 9), std::string(),
                          *EncodeFrame(1, 0, std::string(1200, 'x'))})
        EXPECT_FALSE(AcceptClientFrame(b));
}

TEST(TestClient, CannedRequestsHaveTheirFixedWidths) {
    // With a null callback the send methods still build their requests.
    TestClient c(nullptr);
    c.SendLogin();
    EXPECT_EQ(c.sendEdit().size(), 26u);
    c.SendLogout();
    EXPECT_EQ(c.sendEdit(), "DC  0002");
    c.SendPurchase();
    EXPECT_EQ(c.sendEdit().size(), 55u + 4 * 22u);
    c.SendBalance();
    EXPECT_EQ(c.sendEdit().size(), 47u);
}

TEST(TestClient, AskButtonsPostTheirCodes) {
    std::vector<int64_t> posted;
    TestClient c([&](int64_t code) { posted.push_back(code); });
    c.AskKey();
    c.AskData();
    EXPECT_EQ(posted, (std::vector<int64_t>{13, 14}));
}

}  // namespace
}  // namespace zentor
