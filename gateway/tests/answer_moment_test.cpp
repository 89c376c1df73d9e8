// What a terminal gets is what was there when it was asked for, and it can read it: a key read
// when the host's code for it arrives goes to the terminal it was written for, a download packs
// from one read of each table while the host keeps replacing them, an echo holding FF 15 comes
// back as frames a terminal's decoder reads whole, a reply field cut to its width keeps
// whole characters, and a reply number goes as the host wrote it. Each on a real Zentor over loopback; every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gateway/download/table_packager.h"
#include "gateway/frame/frame_decoder.h"
#include "gateway/text/gbk.h"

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

TEST(GatewayDownloadOneRead, ADishTableReplacedAgainAndAgainNeverMixesTwoVersionsInOneDownload) {
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=0");
    gw.AddEnv("ZENTOR_PACKET_DELAY_MS=0");
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    WriteOtherTables(gw);
    // Version A flags every dish a quick dish, version B every dish for "YCP ": a download that
    // took its dishes from one version and its flags from the other shows both letters, or
    // neither flagged table's records.
    constexpr size_t kDishes = 5000, kWidth = 63;
    auto version = [&](char letter) {
        const std::string line = std::string(kWidth, letter) + (letter == 'A' ? "10" : "01") + "\r\n";
        std::string all;
        for (size_t i = 0; i < kDishes; ++i) all += line;
        return all;
    };
    const std::string versions[] = {version('A'), version('B')};
    const auto dish_file = DishFile(gw.txt());
    std::ofstream(dish_file, std::ios::binary) << versions[0];
    // The host replaces the table by rename, as it should, over and over, until the end of the
    // test whichever way it ends.
    std::atomic<bool> done{false};
    std::atomic<int> replaced{0};
    std::thread host([&] {
        const auto tmp = gw.txt() / "dish.new";
        for (int i = 1; !done; ++i) {
            std::ofstream(tmp, std::ios::binary) << versions[i % 2];
            std::error_code ec;
            std::filesystem::rename(tmp, dish_file, ec);
            if (!ec) replaced++;
        }
    });
    struct Joiner {
        std::atomic<bool>& done;
        std::thread& host;
        ~Joiner() {
            done = true;
            host.join();
        }
    } joiner{done, host};
    constexpr int kDownloads = 8;
    int mixed = 0, seen[2] = {0, 0};
    for (int d = 0; d < kDownloads; ++d) {
        SCOPED_TRACE(d);
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
        ASSERT_TRUE(gw.PostCode(11));
        const auto header = FrameStartingWith(t, "QBKS");
        ASSERT_TRUE(header);
        EXPECT_EQ(header->payload, "QBKSCLB CPB KJCPYCP YHXXXGMM");
        std::string dishes;  // the records of the three dish tables, codes left out
        while (auto f = t.Next(5000)) {
            const std::string code = f->payload.substr(0, 4);
            if (code == "CPB " || code == "KJCP" || code == "YCP ") dishes += f->payload.substr(4);
            if (f->more == 0) break;
        }
        ASSERT_TRUE(gw.ExpectCode(97));
        const size_t as = std::count(dishes.begin(), dishes.end(), 'A');
        const size_t bs = std::count(dishes.begin(), dishes.end(), 'B');
        const bool whole = dishes.size() == 2 * kDishes * kWidth && (as == 0 || bs == 0);
        mixed += !whole;
        if (whole) seen[as ? 0 : 1]++;
    }
    std::printf("[ figure ] %d downloads while the table was replaced %d times: %d of version A, %d of B, %d mixed\n",
                kDownloads, replaced.load(), seen[0], seen[1], mixed);
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(replaced.load(), kDownloads) << "the host did replace the table meanwhile";
}

TEST(GatewayEcho, AnEchoHoldingTheHeadPairComesBackAsFramesADecoderReadsWhole) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Two frames, the first payload ending in FF and the second starting with 15.
    ASSERT_TRUE(t.Send("TEST12\xFF", 1, 1));
    ASSERT_TRUE(t.Send("\x15" "34", 2, 0));
    std::vector<Frame> frames;
    std::string received, joined;
    while (auto f = t.Next(3000)) {
        frames.push_back(*f);
        received += FrameBytes(f->payload, f->seq, f->more);
        joined += f->payload;
        if (f->more == 0) break;
    }
    const std::string echo = "TEST12\xFF\x15" "34";
    EXPECT_EQ(joined, echo);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].seq, 1);
    EXPECT_EQ(frames[1].seq, 2);
    std::vector<std::string> decoded;
    FrameDecoder decoder([&](const std::string& m) { decoded.push_back(m); });
    decoder.Feed(received.data(), received.size());
    EXPECT_EQ(decoded, std::vector<std::string>{echo}) << "no restart inside a frame";
    ASSERT_TRUE(t.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(t, "LINK"));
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

// The amount a guest sees is the host's: 12.30 is not shortened to 12.3. A value that is no
// text or number is refused with its line rather than sent as a word or its first letter.
TEST(GatewayReplies, ANumberGoesAsTheHostWroteItAndTrueFalseOrNullIsRefused) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<std::string> payload;  // nothing: refused with `line`
        std::string line = "";
    } const cases[] = {
        {"a purchase in numbers",
         R"({"LXM":"XF","IP":"x","MARK":1,"XFJE":12.30,"SYJE":5.00,"LSXH":1.5e2,"Content":0.50})",
         "XF  112.30 5.00  1.5e2" + std::string(20, ' ') + "0.50"},
        {"a balance cut to 6 as a text is", R"({"LXM":"YECX","IP":"x","Content":1234567})", "YECX123456"},
        {"a MARK that is true", R"({"LXM":"DL","IP":"x","MARK":true,"Content":"hi"})", std::nullopt,
         "槽1的应答未送出（TXT/R1.txt）：\"MARK\"不是文本或数字"},
        {"a MARK that is false",
         R"({"LXM":"XF","IP":"x","MARK":false,"XFJE":1,"SYJE":1,"LSXH":1,"Content":"OK"})", std::nullopt,
         "槽1的应答未送出（TXT/R1.txt）：\"MARK\"不是文本或数字"},
        {"a Content that is null", R"({"LXM":"DC","IP":"x","Content":null})", std::nullopt,
         "槽1的应答未送出（TXT/R1.txt）：\"Content\"不是文本或数字"},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    std::string said;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw.WriteTxt("R1.txt", c.reply);
        ASSERT_TRUE(gw.PostCode(1));
        if (c.payload) {
            const auto f = t.Next();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->payload, *c.payload);
            continue;
        }
        said += GbkToUtf8("Zentor: " + c.line + "\n");
        EXPECT_TRUE(WaitUntil([&] { return gw.stderr_text() == said; })) << gw.stderr_text();
        ASSERT_TRUE(t.Send("LINK"));
        const auto f = t.Next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, "LINK") << "nothing of the refused reply went";
    }
}

}  // namespace
}  // namespace zentor::e2e
