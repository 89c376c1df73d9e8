// The real Zentor as a process: start-up, host link, connection notices, requests and
// replies, downloads, log settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>

#include "gateway/download/table_packager.h"
#include "gateway/text/gbk.h"
#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

using namespace std::string_literals;

// The second instance shares the link folder and host handle; a status of 0 and no post within 300
// ms show it left without announcing itself.
TEST(GatewayStartup, AnnouncesItselfAndASecondInstanceLeavesSilently) {
    GatewayProcess gw;
    gw.Start();
    // A second gateway on the same link folder: ends at once with status 0, posts nothing.
    EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 0);
    EXPECT_FALSE(gw.NextMessage(300));
    // The first one still serves.
    auto t = gw.Connect(2);
    ASSERT_TRUE(t.Send("LINK"));
    ASSERT_TRUE(t.Next());
}

TEST(GatewayStartup, BadParametersStopBeforeAnything) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Each case runs in a fresh GatewayProcess, so every stderr.txt holds only that run's message.
    // The 20-digit case exceeds a signed 64-bit value.
    const Case cases[] = {
        {{}, 1, "Zentor: 没有参数\n"},
        {{"12abc"}, 2, "Zentor: \"12abc\"不是有效的窗口句柄\n"},
        {{"0x4242"}, 2, "Zentor: \"0x4242\"不是有效的窗口句柄\n"},
        {{"-5"}, 2, "Zentor: \"-5\"不是有效的窗口句柄\n"},
        {{"99999999999999999999"}, 2, "Zentor: \"99999999999999999999\"不是有效的窗口句柄\n"},
    };
    for (const auto& c : cases) {
        GatewayProcess gw;
        EXPECT_EQ(gw.RunToEnd(c.args), c.status);
        EXPECT_EQ(gw.stderr_text(), GbkToUtf8(c.message));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
    }
}

TEST(GatewayStartup, CloseMessageAndSigtermEndCleanly) {
    GatewayProcess a;
    a.Start();
    // The message 0x0010 alone, with no terminal connected, ends the process with status 0.
    a.PostMessage(0x0010, 0);
    EXPECT_EQ(a.Wait(), 0);
    GatewayProcess b;
    b.Start();
    // The terminal stays connected through SIGTERM, and the exit status is still 0.
    auto t = b.Connect(2);
    ASSERT_TRUE(b.ExpectCode(81));
    b.Terminate();
    EXPECT_EQ(b.Wait(), 0);
}

TEST(GatewaySlots, ConnectAndDisconnectNotices) {
    GatewayProcess gw;
    gw.Start();
    auto t1 = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    EXPECT_EQ(ReadFile(gw.txt() / "C_CONN1.txt"), "connect127.0.0.2\r\n");
    auto t2 = gw.Connect(3);
    ASSERT_TRUE(gw.ExpectCode(82));
    EXPECT_EQ(ReadFile(gw.txt() / "C_CONN2.txt"), "connect127.0.0.3\r\n");

    const std::string dc = "disconnect127.0.0.2:" + std::to_string(t1.local_port()) + "\r\n";
    t1.Close();
    // The file is written after the close is noticed, so it is polled rather than read once.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "DC_CONN.txt") == dc; }));
    EXPECT_FALSE(gw.NextMessage(200)) << "a disconnect posts nothing";

    // The same address again keeps its slot; the slot's threads, made at its first connection,
    // serve the new one.
    auto t1b = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(t1b.Send("LINK"));
    auto f = t1b.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "LINK");
}

TEST(GatewaySlots, ANewConnectionReplacesTheOldOneOfItsAddress) {
    GatewayProcess gw;
    gw.Start();
    auto old = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // The second connection from the same address gets slot 1's code again, not a new slot.
    auto fresh = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // The replaced connection is shut down (the slot's threads go on with the new one), and its
    // end is noticed.
    EXPECT_TRUE(old.ClosedByPeer());
    const std::string dc = "disconnect127.0.0.2:" + std::to_string(old.local_port()) + "\r\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "DC_CONN.txt") == dc; }));
    ASSERT_TRUE(fresh.Send("SJCX"));
    auto f = fresh.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload.substr(0, 4), "SJCX");
}

TEST(GatewayAnswers, LinkTimeAndEcho) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(t.Send("LINK"));
    auto f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "LINK");
    EXPECT_EQ(f->seq, 1);
    EXPECT_EQ(f->more, 0);

    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(t.Send("SJCX"));
    f = t.Next();
    ASSERT_TRUE(f);
    // The time reply is "SJCX" plus six bytes; only the year since 2000 in one byte and the month
    // 1 to 12 are checked.
    ASSERT_EQ(f->payload.size(), 10u);
    EXPECT_EQ(f->payload.substr(0, 4), "SJCX");
    std::tm tm{};
    localtime_r(&before, &tm);
    EXPECT_EQ(static_cast<unsigned char>(f->payload[4]), (tm.tm_year + 1900 - 2000) & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(f->payload[5]), tm.tm_mon + 1);

    ASSERT_TRUE(t.Send("TEST123"));
    f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "TEST123");

    // Dropped without an answer: a short TES, a report after a download, no request code.
    for (const char* p : {"TES", "XZWC", "HELLO", "SJCX1"}) ASSERT_TRUE(t.Send(p));
    // The next frame being LINK shows that none of the four payloads above was answered and the
    // connection still works.
    ASSERT_TRUE(t.Send("LINK"));
    f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "LINK");
}

struct RoundTrip {
    const char* name;
    std::string request;
    std::string request_file;  // expected T1.txt (CR LF lines)
    std::string reply_file;    // R1.txt written by the host
    std::optional<std::string> reply;
};

// Each case runs the host exchange: the terminal's request becomes T1.txt and post code 1 for slot
// 1, the test writes R1.txt and posts 1 back, and the gateway frames the reply.
TEST(GatewayRequests, RoundTripOfEachKind) {
    const std::string card = "12345678901234567890123456789012";
    const RoundTrip cases[] = {
        {"login", "DL  12345678900002pass1234",
         "{\"LXM\":\"DL  \",\r\n\"IP\":\"127.0.0.2\",\r\n\"SNNum\":\"1234567890\",\r\n\"USER\":\"0002\",\r\n"
         "\"PW\":\"pass1234\"}\r\n",
         "{\"LXM\":\"DL\",\"IP\":\"127.0.0.2\",\r\n\"MARK\":\"1\",\"Content\":\"欢迎\"}", "DL  1欢迎"s},
        {"logout", "DC  0002", "{\"LXM\":\"DC  \",\"IP\":\"127.0.0.2\",\"USER\":\"0002\"}\r\n",
         "{\"LXM\":\"DC\",\"IP\":\"\",\"Content\":\"bye\"}", "DC  bye"s},
        {"purchase", "XF  1" + card + "abcdefghij00:00:01000001ABCDEFGHIJKLMNOP",
         "{\"LXM\":\"XF  \",\r\n\"IP\":\"127.0.0.2\",\r\n\"Trade\":\"1\",\r\n\"CardNum\":\"" + card +
             "\",\r\n\"CardPW\":\"abcdefghij\",\r\n\"Time\":\"00:00:01\",\r\n\"Menu\":[\r\n"
             "{\"CPNum\":\"000001\",\r\n\"CPID\":\"ABCDEFGHIJKLMNOP\"}\r\n]}\r\n",
         R"({"LXM":"XF","IP":"x","MARK":"1","XFJE":"12.5","SYJE":"100","LSXH":"A1","Content":"OK"})",
         "XF  112.5  100   A1" + std::string(23, ' ') + "OK"},
        {"balance", "YECX1" + card + "abcdefghij",
         "{\"LXM\":\"YECX\",\r\n\"IP\":\"127.0.0.2\",\r\n\"Trade\":\"1\",\r\n\"CardNum\":\"" + card +
             "\",\r\n\"CardPW\":\"abcdefghij\"}\r\n",
         R"({"LXM":"YECX","IP":"x","Content":"88.5"})", "YECX88.5  "s},
        {"further request", "TCCX0001", "{\"LXM\":\"TCCX\",\"IP\":\"127.0.0.2\"}\r\n",
         R"({"LXM":"TCCX","IP":"x"})", std::nullopt},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    for (const auto& c : cases) {
        ASSERT_TRUE(t.Send(c.request)) << c.name;
        ASSERT_TRUE(gw.ExpectCode(1)) << c.name;
        EXPECT_EQ(ReadFile(gw.txt() / "T1.txt"), c.request_file) << c.name;
        gw.WriteTxt("R1.txt", c.reply_file);
        gw.PostCode(1);
        if (c.reply) {
            auto f = t.Next();
            ASSERT_TRUE(f) << c.name;
            EXPECT_EQ(f->payload, *c.reply) << c.name;
        } else {
            // TCCX gets no frame within 300 ms.
            EXPECT_FALSE(t.Next(300)) << c.name;
        }
    }
}

TEST(GatewayRequests, MissingReplyFileIsReportedAndTheSlotGoesOn) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Posting 1 with no R1.txt produces a stderr message naming the missing file's path.
    gw.PostCode(1);
    const std::string expected = GbkToUtf8("Zentor: " + (gw.txt() / "R1.txt").string() + "文件不存在");
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text().find(expected) != std::string::npos; }));
    // Code 99 is ignored too; the LINK reply below shows slot 1 still works.
    gw.PostCode(5);  // a slot without a terminal: nothing
    gw.PostCode(99);
    ASSERT_TRUE(t.Send("LINK"));
    ASSERT_TRUE(t.Next());
}

TEST(GatewayRequests, DebugModeAnswersFromTheReplyFile) {
    GatewayProcess gw;
    // The reply file is written before the start because no host answers in DEBUG mode.
    gw.WriteTxt("R2.txt", R"({"LXM":"DC","IP":"x","Content":"self"})");
    gw.Start({"DEBUG"});
    auto t1 = gw.Connect(2);
    auto t2 = gw.Connect(3);
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(gw.txt() / "C_CONN2.txt").empty(); }));
    ASSERT_TRUE(t2.Send("DC  0002"));
    auto f = t2.Next();
    ASSERT_TRUE(f);
    // The reply for slot 2 is read from R2.txt without any post.
    EXPECT_EQ(f->payload, "DC  self");
    EXPECT_FALSE(gw.NextMessage(100)) << "DEBUG posts nothing to any host";
}

class GatewayDownload : public ::testing::Test {
protected:
    void SetUp() override {
        gw.Start();
        // The terminal sits in an optional because the port is known only after Start.
        term.emplace(2, gw.port());
        ASSERT_TRUE(term->connected());
        ASSERT_TRUE(gw.ExpectCode(81));
    }
    // CONN.txt is both the download request and the file the gateway replaces with its status.
    std::string Status() { return ReadFile(gw.txt() / "CONN.txt"); }
    void WriteTable(const std::filesystem::path& file, const std::vector<std::string>& lines) {
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    GatewayProcess gw;
    std::optional<Terminal> term;
};

TEST_F(GatewayDownload, TablesFrameByFrame) {
    std::vector<std::string> cats, dishes;
    // Category lines are 15 characters, with a flag in the last one; only category 1 has "0".
    for (int i = 0; i < 3; ++i) cats.push_back("CAT" + std::to_string(i) + std::string(10, 'c') + (i == 1 ? "0" : "1"));
    // Dish lines are 52 characters: "D", 49 letters, then two flag characters; only dishes 0 and 1
    // have the first flag set.
    for (int i = 0; i < 12; ++i) dishes.push_back("D" + std::string(49, 'a' + i) + (i < 2 ? "1" : "0") + "0");
    WriteTable(CategoryFile(gw.txt()), cats);
    WriteTable(DishFile(gw.txt()), dishes);
    WriteTable(UserFile(gw.txt()), {"shop"});
    WriteTable(PasswordFile(gw.txt()), {"pw1", "pw2"});
    gw.WriteTxt("CONN.txt", "{\"IPAddr\":\r\n\" 127.0.0.2 \"}");
    gw.PostCode(11);

    auto head = term->Next();
    ASSERT_TRUE(head);
    // The head lists the table codes in the order of the packets that follow.
    EXPECT_EQ(head->payload, "QBKSCLB CPB KJCPYCL YCP YHXXXGMM");
    EXPECT_EQ(head->seq, 1);
    EXPECT_EQ(head->more, 1);
    std::vector<Frame> packets;
    while (auto f = term->Next(3000)) {
        packets.push_back(*f);
        if (f->more == 0) break;
    }
    // CLB 1, CPB 2, KJCP 1, YCL 1, YCP 1, YHXX 1, XGMM 2: 9 packets.
    ASSERT_EQ(packets.size(), 1u + 2u + 1u + 1u + 1u + 1u + 2u);
    for (size_t i = 0; i < packets.size(); ++i) {
        // Sequence numbers continue from the head's 1, and `more` is 0 only on the last packet.
        EXPECT_EQ(packets[i].seq, i + 2);
        EXPECT_EQ(packets[i].more, i + 1 < packets.size() ? 1 : 0);
    }
    EXPECT_EQ(packets[0].payload.substr(0, 4), "CLB ");
    // KJCP carries the 50-character prefixes of the two flagged dishes.
    EXPECT_EQ(packets[3].payload, "KJCP" + dishes[0].substr(0, 50) + dishes[1].substr(0, 50));
    // YCL carries the 14-character prefixes of categories 0 and 2, whose flag is "1".
    EXPECT_EQ(packets[4].payload, "YCL " + cats[0].substr(0, 14) + cats[2].substr(0, 14));
    // No dish has its second flag set, so YCP carries only its code.
    EXPECT_EQ(packets[5].payload, "YCP ");
    // The user line "shop" is padded to 20 characters.
    EXPECT_EQ(packets[6].payload, "YHXXshop" + std::string(16, ' '));
    // The second password packet carries the second password.
    EXPECT_EQ(packets[8].payload, "XGMMpw2");
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "下载完成\r\n");
    const std::string join = ReadFile(gw.txt() / "join");
    // One line per packet: 9.
    EXPECT_EQ(std::count(join.begin(), join.end(), '\n'), 9);
}

// The README's worked exchange for host authors, step by step, with the terminal at 127.0.0.2
// in place of its 192.168.1.21.
TEST_F(GatewayDownload, TheReadmesWorkedExchangeRunsAsWritten) {
    // The first post, 65536 + the gateway's process id, is held by the harness's start.
    EXPECT_EQ(ReadFile(gw.txt() / "C_CONN1.txt"), "connect127.0.0.2\r\n");

    // Login, sent as the bytes the README shows.
    ASSERT_TRUE(term->SendRaw("\xFF\x15\x00\x1D\x01\x00" "DL  12345678900002pass1234" "\x02\xF0\x0F"s));
    ASSERT_TRUE(gw.ExpectCode(1));
    EXPECT_EQ(ReadFile(gw.txt() / "T1.txt"),
              "{\"LXM\":\"DL  \",\r\n\"IP\":\"127.0.0.2\",\r\n\"SNNum\":\"1234567890\",\r\n\"USER\":\"0002\",\r\n"
              "\"PW\":\"pass1234\"}\r\n");
    gw.WriteTxt("R1.txt", R"({"LXM":"DL","IP":"127.0.0.2","MARK":"1","Content":"欢迎"})");
    ASSERT_TRUE(gw.PostCode(1));
    EXPECT_TRUE(AwaitPayload(*term, "DL  1欢迎"));

    // An order of two items.
    const std::string card(32, '6'), id1 = "DISH-ID-00000001", id2 = "DISH-ID-00000002";
    ASSERT_TRUE(term->Send("XF  1" + card + "cardpw1234" + "12:30:05" + "000101" + id1 + "000102" + id2));
    ASSERT_TRUE(gw.ExpectCode(1));
    EXPECT_EQ(ReadFile(gw.txt() / "T1.txt"),
              "{\"LXM\":\"XF  \",\r\n\"IP\":\"127.0.0.2\",\r\n\"Trade\":\"1\",\r\n\"CardNum\":\"" + card +
                  "\",\r\n\"CardPW\":\"cardpw1234\",\r\n\"Time\":\"12:30:05\",\r\n\"Menu\":[\r\n"
                  "{\"CPNum\":\"000101\",\r\n\"CPID\":\"" + id1 + "\"},\r\n{\"CPNum\":\"000102\",\r\n\"CPID\":\"" + id2 +
                  "\"}\r\n]}\r\n");
    gw.WriteTxt("R1.txt",
                R"({"LXM":"XF","IP":"127.0.0.2","MARK":"1","XFJE":12.30,"SYJE":87.70,"LSXH":"000123","Content":"OK"})");
    ASSERT_TRUE(gw.PostCode(1));
    // The numbers 12.30 and 87.70 keep their written digits, padded to 6; the serial is padded to
    // 25.
    EXPECT_TRUE(AwaitPayload(*term, "XF  112.30 87.70 000123" + std::string(19, ' ') + "OK"));

    // A download of four tables, none flagged.
    WriteTable(CategoryFile(gw.txt()), {"CAT-ONE-000001", "CAT-TWO-000002"});
    // Unflagged lines (14-character categories, 50-character dishes) leave KJCP, YCL and YCP out
    // of the head.
    WriteTable(DishFile(gw.txt()), {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c')});
    WriteTable(UserFile(gw.txt()), {"shop", "tel", "fax", "addr"});
    WriteTable(PasswordFile(gw.txt()), {"0001pw"});
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    ASSERT_TRUE(gw.PostCode(11));
    const auto head = term->Next();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->payload, "QBKSCLB CPB YHXXXGMM");
    EXPECT_EQ(head->seq, 1);
    EXPECT_EQ(head->more, 1);
    std::vector<Frame> packets;
    while (auto f = term->Next()) {
        packets.push_back(*f);
        if (f->more == 0) break;
    }
    ASSERT_EQ(packets.size(), 4u);
    const char* const codes[] = {"CLB ", "CPB ", "YHXX", "XGMM"};
    // CLB 2 × 14, CPB 3 × 50, YHXX 142 for its four lines, XGMM 6 for "0001pw".
    const size_t sizes[] = {4 + 2 * 14, 4 + 3 * 50, 4 + 142, 4 + 6};
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].seq, i + 2);
        EXPECT_EQ(packets[i].more, i == 3 ? 0 : 1);
        EXPECT_EQ(packets[i].payload.substr(0, 4), codes[i]);
        EXPECT_EQ(packets[i].payload.size(), sizes[i]);
    }
    const std::string join = ReadFile(gw.txt() / "join");
    EXPECT_EQ(std::count(join.begin(), join.end(), '\n'), 4);
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "下载完成\r\n");
    // The terminal's own report reaches nobody.
    ASSERT_TRUE(term->Send("XZWC"));
    ASSERT_TRUE(term->Send("LINK"));
    EXPECT_TRUE(AwaitPayload(*term, "LINK"));
    EXPECT_FALSE(gw.NextMessage(100));
}

TEST_F(GatewayDownload, PackagingErrorIsTheStatus) {
    // Only the category table exists, so packaging stops at the missing dish table and no frame is
    // sent.
    WriteTable(CategoryFile(gw.txt()), {"only one line1"});
    gw.WriteTxt("CONN.txt", "{\"IPAddr\":\"127.0.0.2\"}");
    gw.PostCode(11);
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "菜品表文件不存在,下载停止！\r\n");
    EXPECT_FALSE(term->Next(200));
}

TEST_F(GatewayDownload, NothingForAMissingFileAndAStatusForAnUnknownAddress) {
    // Without CONN.txt, neither code posts anything within 300 ms.
    gw.PostCode(11);  // no CONN.txt
    gw.PostCode(12);
    EXPECT_FALSE(gw.NextMessage(300));
    gw.WriteTxt("CONN.txt", "{\"IPAddr\":\"127.0.0.9\"}");
    gw.PostCode(11);
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "没有终端从这个地址连接过,下载停止！\r\n");
    gw.WriteTxt("CONN.txt", "[1,2]");
    gw.PostCode(12);
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "日志设置未保存（TXT/CONN.txt）：不是JSON对象\r\n");
    // The failed settings write does not also print the success message.
    EXPECT_EQ(gw.stderr_text().find(GbkToUtf8("日志设置信息保存成功！")), std::string::npos);
}

TEST_F(GatewayDownload, KeyGoesToTheNamedTerminal) {
    // The address is matched with its leading space and a port that is not the terminal's.
    gw.WriteTxt("Key_CONN.txt", "{\"IPAddr\":\" 127.0.0.2:2000\"}");
    gw.WriteTxt("Key.txt", "ABCDEFGHIJKL\r\nMNOPQRST\r\n");
    gw.PostCode(13);
    auto f = term->Next();
    ASSERT_TRUE(f);
    // The key lines are joined without CR LF; of their 12 + 8 = 20 characters, the first 16 are
    // sent.
    EXPECT_EQ(f->payload, "KEY ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(Status(), "密钥下载完成\r\n");

    std::filesystem::remove(gw.txt() / "Key.txt");
    gw.PostCode(13);
    f = term->Next();
    ASSERT_TRUE(f);
    // Without Key.txt the key field is empty.
    EXPECT_EQ(f->payload, "KEY ");
}

TEST_F(GatewayDownload, DownloadToAGoneTerminalIsNotReportedDone) {
    std::vector<std::string> pw;
    for (int i = 0; i < 40; ++i) pw.push_back("pw" + std::to_string(i));
    GatewayDownload::WriteTable(PasswordFile(gw.txt()), pw);
    gw.WriteTxt("CONN.txt", "{\"IPAddr\":\"127.0.0.2\"}");
    term->Close();
    // The disconnect notice confirms the gateway saw the close before the download is posted.
    ASSERT_TRUE(WaitUntil([&] { return !ReadFile(gw.txt() / "DC_CONN.txt").empty(); }));
    gw.PostCode(11);  // packaging fails on the missing category table: that status is fine
    ASSERT_TRUE(gw.ExpectCode(97));
    std::filesystem::remove(gw.txt() / "CONN.txt");
    // Once CONN.txt is removed, nothing more is posted within 300 ms.
    EXPECT_FALSE(gw.NextMessage(300));
    EXPECT_NE(Status(), "下载完成\r\n");
}

TEST(GatewayLog, SettingsAndDailyLogs) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Mark and SaveDay are given as strings here; the registry file below records them.
    gw.WriteTxt("CONN.txt", R"({"Mark":"1","SaveDay":"7"})");
    gw.PostCode(12);
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text() == GbkToUtf8("Zentor: 日志设置信息保存成功！\n"); }))
        << gw.stderr_text();
    EXPECT_EQ(ReadFile(gw.registry()),
              "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=1\r\nsave_duration=7\r\n");

    ASSERT_TRUE(t.Send("DL  12345678900002pass1234"));
    ASSERT_TRUE(gw.ExpectCode(1));
    gw.WriteTxt("R1.txt", R"({"LXM":"DL","IP":"x","MARK":"1","Content":"ok","PW":"s3cret"})");
    gw.PostCode(1);
    ASSERT_TRUE(t.Next());
    std::string log;
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& e : std::filesystem::directory_iterator(gw.txt() / "LOG")) log = ReadFile(e.path());
        // The line of asterisks and a blank line are waited for before the entry's parts are
        // checked.
        return log.find("****************************\r\n\r\n") != std::string::npos;
    }));
    EXPECT_NE(log.find("【T1】\r\n{\"LXM\":\"DL  \",\r\n"), std::string::npos);
    // The password is masked in the logged request, and neither password appears anywhere in the
    // log.
    EXPECT_NE(log.find("\"PW\":\"******\"}"), std::string::npos);
    EXPECT_EQ(log.find("pass1234"), std::string::npos);
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_NE(log.find("【R1】"), std::string::npos);

    // Logging is off again after a restart although the registry says "1".
    gw.Terminate();
    GatewayProcess again;
    again.Start();
    auto t2 = again.Connect(2);
    ASSERT_TRUE(again.ExpectCode(81));
    ASSERT_TRUE(t2.Send("DC  0002"));
    ASSERT_TRUE(again.ExpectCode(1));
    // The new process runs with its own folder, and a request there leaves no LOG folder.
    EXPECT_FALSE(std::filesystem::exists(again.txt() / "LOG"));
}

TEST(GatewayLog, FailingLogStillTellsTheHost) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // The same settings given as JSON numbers.
    gw.WriteTxt("CONN.txt", R"({"Mark":1,"SaveDay":7})");
    gw.PostCode(12);
    ASSERT_TRUE(WaitUntil([&] { return !gw.stderr_text().empty(); }));
    // A file named LOG stands where the log folder would go.
    gw.WriteTxt("LOG", "a file where the log folder should be");
    ASSERT_TRUE(t.Send("DC  0002"));
    // The request still reaches the host as code 1.
    EXPECT_TRUE(gw.ExpectCode(1));
}

}  // namespace
}  // namespace zentor::e2e
