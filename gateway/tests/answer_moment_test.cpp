// What a terminal gets is what was there when it was asked for, and it can read it: a key read
// when the host's code for it arrives goes to the terminal it was written for, and a reply
// field cut to its width keeps whole characters. Each on a real Zentor over loopback; every
// wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gateway/download/table_packager.h"

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

// Tables that package without an error, the dish table left to the caller.
void WriteOtherTables(const GatewayProcess& gw) {
    WriteLines(CategoryFile(gw.txt()), {"CAT00000000001"});
    WriteLines(UserFile(gw.txt()), {"shop", "tel", "x", "addr"});
    WriteLines(PasswordFile(gw.txt()), {"0001"});
}

// Frames up to the first whose payload begins with `head`; nullopt when none comes in time.
std::optional<Frame> FrameStartingWith(Terminal& t, const std::string& head, int timeout_ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        auto f = t.Next(100);
        if (f && f->payload.rfind(head, 0) == 0) return f;
    }
    return std::nullopt;
}

TEST(GatewayKeys, EachTerminalGetsTheKeyThatWasThereWhenTheHostAskedForIt) {
    GatewayProcess gw;
    // Slot 1's sender waits out a download's erase pause while the host moves on to slot 2.
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=3000");
    gw.AddEnv("ZENTOR_PACKET_DELAY_MS=0");
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw, 2);
    ASSERT_EQ(terms.size(), 2u);
    Terminal& a = terms[0];
    Terminal& b = terms[1];
    WriteOtherTables(gw);
    WriteLines(DishFile(gw.txt()), {std::string(50, 'D')});
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    ASSERT_TRUE(gw.PostCode(11));
    ASSERT_TRUE(FrameStartingWith(a, "QBKS")) << "the erase pause begins";

    // The host does not wait for 97: A's key, then at once B's, over the same two files.
    gw.WriteTxt("Key.txt", "KEY-OF-A");
    gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    ASSERT_TRUE(gw.PostCode(13));
    // Host codes are handled in order: slot 2's reply shows that A's code has been.
    gw.WriteTxt("R2.txt", R"({"LXM":"DC","IP":"x","Content":"fence"})");
    ASSERT_TRUE(gw.PostCode(2));
    ASSERT_TRUE(AwaitPayload(b, "DC  fence"));
    gw.WriteTxt("Key.txt", "KEY-OF-B");
    gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.3:2000"})");
    ASSERT_TRUE(gw.PostCode(13));

    const auto b_key = FrameStartingWith(b, "KEY ");
    ASSERT_TRUE(b_key);
    EXPECT_EQ(b_key->payload, "KEY KEY-OF-B");
    const auto a_key = FrameStartingWith(a, "KEY ");
    ASSERT_TRUE(a_key) << "after the download";
    EXPECT_EQ(a_key->payload, "KEY KEY-OF-A");
    EXPECT_FALSE(FrameStartingWith(b, "KEY ", 300)) << "one key each";
}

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
