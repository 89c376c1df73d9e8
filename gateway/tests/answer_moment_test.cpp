// What a terminal gets is what was there when it was asked for, and it can read it: a reply
// field cut to its width keeps whole characters. On a real Zentor over loopback; every wait is
// bounded.
#include <gtest/gtest.h>

#include <string>

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

TEST(GatewayReplies, AFieldCutToItsWidthKeepsWholeCharacters) {
    struct Case {
        const char* name;
        std::string reply;
        std::string payload;
    } const cases[] = {
        {"a MARK of one Chinese character cut to one byte",
         R"({"LXM":"XF","IP":"x","MARK":"你","XFJE":"1","SYJE":"2","LSXH":"3","Content":"好"})",
         "XF  ?1     2     3" + std::string(24, ' ') + "好"},
        {"a balance cut to 6 in the middle of a character", R"({"LXM":"YECX","IP":"x","Content":"88888你"})",
         "YECX88888?"},
        {"a balance whose last character ends at 6", R"({"LXM":"YECX","IP":"x","Content":"8888你"})", "YECX8888你"},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw.WriteTxt("R1.txt", c.reply);
        ASSERT_TRUE(gw.PostCode(1));
        const auto f = t.Next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, c.payload);
    }
}

}  // namespace
}  // namespace zentor::e2e
