// What the gateway does not deliver it says, and what it delivers a terminal can read: a
// download goes whole or not at all, every dropped request, reply, table or key leaves one
// stderr line with the slot, the file and why, the host's commands for one slot wait within a
// bound, and host bytes that are not GBK never reach a frame. Each on a real Zentor over
// loopback; every wait is bounded.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "gateway/download/table_packager.h"
#include "gateway/frame/frame_decoder.h"
#include "gateway/text/gbk.h"

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A whole stderr line of the gateway, from its GBK text.
std::string Line(const std::string& gbk) { return GbkToUtf8("Zentor: " + gbk + "\n"); }

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

// Tables that package without an error: one category, one dish, four user lines, one password.
void WriteTables(const GatewayProcess& gw, const std::vector<std::string>& users = {"shop", "tel", "x", "addr"},
                 const std::vector<std::string>& passwords = {"0001"}) {
    WriteLines(CategoryFile(gw.txt()), {"CAT00000000001"});
    WriteLines(DishFile(gw.txt()), {std::string(50, 'D')});
    WriteLines(UserFile(gw.txt()), users);
    WriteLines(PasswordFile(gw.txt()), passwords);
}

// Starts the gateway and connects a terminal from 127.0.0.2, told to the host as slot 1.
Terminal StartWithSlotOne(GatewayProcess& gw) {
    gw.Start();
    auto t = gw.Connect(2);
    EXPECT_TRUE(gw.ExpectCode(81));
    return t;
}

// What the gateway wrote on stderr since the last call.
class StderrTail {
public:
    explicit StderrTail(const GatewayProcess& gw) : gw_(gw) {}
    // Waits for `line` among the new lines; returns all that is new then.
    std::string Await(const std::string& line, int timeout_ms = 5000) {
        std::string fresh;
        WaitUntil([&] {
            fresh = gw_.stderr_text().substr(seen_);
            return fresh.find(line) != std::string::npos;
        }, timeout_ms);
        return fresh;
    }
    void Skip() { seen_ = gw_.stderr_text().size(); }

private:
    const GatewayProcess& gw_;
    size_t seen_ = 0;
};

// Every message a terminal's decoder (resynchronising on each FF 15) makes of these frames.
std::vector<std::string> Decoded(const std::vector<Frame>& frames) {
    std::vector<std::string> messages;
    FrameDecoder decoder([&](const std::string& m) { messages.push_back(m); });
    for (const auto& f : frames) {
        const std::string bytes = FrameBytes(f.payload, f.seq, f.more);
        decoder.Feed(bytes.data(), bytes.size());
    }
    return messages;
}

// The header and the packets of one download, up to the packet with MORE 0.
std::vector<Frame> WholeDownload(Terminal& t) {
    std::vector<Frame> frames;
    while (auto f = t.Next(3000)) {
        frames.push_back(*f);
        if (f->more == 0) break;
    }
    return frames;
}

struct DownloadCase {
    const char* name;
    std::vector<std::string> users, passwords;
    const char* status;
    const char* line;  // nullptr: the download goes out whole
};

TEST(GatewayDownloadWhole, APacketOneFrameCannotCarryStopsTheDownloadBeforeItsHeader) {
    const std::vector<std::string> users = {"shop", "tel", "x", "addr"};
    std::vector<std::string> long_users = users;
    for (int i = 0; i < 10; ++i) long_users.push_back(std::string(11000, 'u'));
    const DownloadCase cases[] = {
        {"ten user lines of 11,000 bytes", long_users, {"0001"}, "用户信息第1至10行超出一个下载包的长度,下载停止！",
         "槽1的下载未送出（TXT/用户信息.txt）：第1至10行组成的下载包有66146字节，一帧最多65532字节"},
        {"a password line of 70,000 bytes", users, {"0001", std::string(70000, 'p')},
         "管理员密码第2行超出一个下载包的长度,下载停止！",
         "槽1的下载未送出（TXT/管理员密码.txt）：第2行组成的下载包有70004字节，一帧最多65532字节"},
        {"a packet of exactly one frame", users, {std::string(65528, 'p')}, "下载完成", nullptr},
    };
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    StderrTail err(gw);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(gw.txt() / "join");
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");  // the last status stands there
        WriteTables(gw, c.users, c.passwords);
        ASSERT_TRUE(gw.PostCode(11));
        if (c.line) {
            ASSERT_TRUE(gw.ExpectCode(97));
            EXPECT_EQ(ReadFile(gw.txt() / "CONN.txt"), std::string(c.status) + "\r\n");
            EXPECT_EQ(err.Await(Line(c.line)), Line(c.line)) << "one line";
            EXPECT_FALSE(t.Next(300)) << "no header, no packet";
            EXPECT_FALSE(std::filesystem::exists(gw.txt() / "join"));
        } else {
            const auto frames = WholeDownload(t);
            ASSERT_EQ(frames.size(), 5u);
            EXPECT_EQ(frames.back().payload, "XGMM" + std::string(65528, 'p'));
            EXPECT_EQ(frames.back().more, 0);
            ASSERT_TRUE(gw.ExpectCode(97));
            EXPECT_EQ(ReadFile(gw.txt() / "CONN.txt"), std::string(c.status) + "\r\n");
        }
        err.Skip();
    }
    ASSERT_TRUE(t.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(t, "LINK"));
}

TEST(GatewayDownloadWhole, NoFrameHeaderHoldsTheHeadPair) {
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    // 20 categories and 178 dishes of 65 bytes: packet 19 (SEQ 15) of the last eight dishes
    // would have LEN 01 FF, a header FF 15 01 FF 15 01.
    std::vector<std::string> categories, dishes;
    for (int i = 0; i < 20; ++i) categories.push_back("CAT" + std::string(11, static_cast<char>('a' + i)));
    for (int i = 0; i < 178; ++i) dishes.push_back(std::to_string(1000 + i) + std::string(59, 'd') + "00");
    WriteTables(gw);
    WriteLines(CategoryFile(gw.txt()), categories);
    WriteLines(DishFile(gw.txt()), dishes);
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    ASSERT_TRUE(gw.PostCode(11));
    const auto frames = WholeDownload(t);
    ASSERT_EQ(frames.size(), 1u + 2 + 19 + 2 + 1 + 1) << "one packet more than by tens";
    std::string joined;
    for (const auto& f : frames) joined += f.payload;
    EXPECT_EQ(Decoded(frames), std::vector<std::string>{joined}) << "a terminal's decoder reads it whole";
    EXPECT_EQ(frames[20].seq, 0x15);
    EXPECT_EQ(frames[20].payload.size(), 4u + 7 * 63);
    EXPECT_EQ(frames[21].payload, "CPB " + dishes[177].substr(0, 63));
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(ReadFile(gw.txt() / "CONN.txt"), "下载完成\r\n");

    // One password line of 65,294 bytes: its packet's LEN would be FF 15, and it cannot be cut.
    StderrTail err(gw);
    err.Skip();
    WriteTables(gw, {"shop", "tel", "x", "addr"}, {std::string(65294, 'p')});
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");  // the last status stands there
    ASSERT_TRUE(gw.PostCode(11));
    ASSERT_TRUE(gw.ExpectCode(97));
    EXPECT_EQ(ReadFile(gw.txt() / "CONN.txt"), "管理员密码第1行无法组成终端可读的下载包,下载停止！\r\n");
    const std::string line = Line("槽1的下载未送出（TXT/管理员密码.txt）：第1行组成的第4个下载包有65298字节，其帧头会含帧头标记FF 15");
    EXPECT_EQ(err.Await(line), line);
    EXPECT_FALSE(t.Next(300)) << "no header, no packet";
}

// The gateway's end while slot 1's download waits out the erase pause with 300 replies and two
// keys behind it.
TEST(GatewayDrops, TheGatewaysEndTellsTheRunningDownloadAndCountsWhatWaits) {
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=60000");
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw, 2);
    ASSERT_EQ(terms.size(), 2u);
    WriteTables(gw);
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    gw.WriteTxt("R1.txt", R"({"LXM":"DC","IP":"127.0.0.2","Content":"one"})");
    gw.WriteTxt("R2.txt", R"({"LXM":"DC","IP":"127.0.0.3","Content":"two"})");
    ASSERT_TRUE(gw.PostCode(11));
    auto header = terms[0].Next();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->payload.substr(0, 4), "QBKS") << "the terminal now erases its tables";
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(gw.PostCode(1));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(gw.PostCode(13));
    // Host codes are handled in order: slot 2's reply shows that all of slot 1's are queued.
    ASSERT_TRUE(gw.PostCode(2));
    ASSERT_TRUE(AwaitPayload(terms[1], "DC  two"));
    kill(gw.pid(), SIGTERM);
    // Each status read at its 97, as a host reads them: the running download's, then each key's.
    std::vector<std::string> statuses;
    for (int i = 0; i < 3 && gw.ExpectCode(97); ++i) statuses.push_back(ReadFile(gw.txt() / "CONN.txt"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"网关退出,下载停止！\r\n", "网关退出,密钥下载停止！\r\n",
                                                  "网关退出,密钥下载停止！\r\n"}));
    EXPECT_EQ(gw.Wait(5000), 0);
    EXPECT_FALSE(gw.NextMessage(100)) << "no 97 more";
    const std::string err = gw.stderr_text();
    EXPECT_NE(err.find(Line("槽1的下载未送出（TXT/join）：第1包起网关退出")), std::string::npos) << err;
    EXPECT_NE(err.find(Line("槽1有300条应答、2个密钥因网关退出未送出")), std::string::npos) << err;
    EXPECT_EQ(err.find(GbkToUtf8("槽2有")), std::string::npos) << "nothing waited for slot 2";
}

// The host stops reading: its window takes a few codes (net.unix.max_dgram_qlen), the rest wait
// in the gateway, and those still waiting at its end are counted in one line.
TEST(GatewayDrops, CodesTheHostHasNotTakenAtTheEndAreCounted) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms;
    for (int n = 2; n <= 9; ++n) terms.push_back(gw.Connect(n));  // slots 1 to 8: codes 81 to 88
    auto all_written = [&](const std::string& head) {
        return WaitUntil([&] {
            for (int slot = 1; slot <= 8; ++slot)
                if (ReadFile(gw.txt() / (head + std::to_string(slot) + ".txt")).empty()) return false;
            return true;
        });
    };
    ASSERT_TRUE(all_written("C_CONN"));
    for (Terminal& t : terms) ASSERT_TRUE(t.Send("DC  0001"));  // codes 1 to 8
    ASSERT_TRUE(all_written("T"));
    kill(gw.pid(), SIGTERM);
    ASSERT_EQ(gw.Wait(5000), 0);
    int taken = 0;
    while (gw.NextMessage(300)) ++taken;
    const std::string err = gw.stderr_text();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex(GbkToUtf8("Zentor: ([0-9]+)条发往主机的消息因网关退出未发送\n"))))
        << err;
    EXPECT_EQ(taken + std::stoi(m[1]), 16) << err;
}

struct DropCase {
    const char* name;
    std::function<void(GatewayProcess&, Terminal&)> act;  // sets the scene and sends or posts
    const char* line;
    int64_t code_not_posted = 0;  // a code that must not reach the host, if any
};

// Each case leaves the folder as it found it, so the next one starts clean.
TEST(GatewayDrops, EveryDroppedRequestReplyTableOrKeySaysWhy) {
    auto reply = [](const std::string& bytes) {
        return [bytes](GatewayProcess& gw, Terminal&) {
            gw.WriteTxt("R1.txt", bytes);
            ASSERT_TRUE(gw.PostCode(1));
        };
    };
    const std::string json = R"({"LXM":"DC","IP":"x","Content":"bye"})";
    std::string big = R"({"LXM":"DC","IP":"x","Content":")";
    big += std::string(65533 - big.size() - 2, 'c') + "\"}";
    const DropCase cases[] = {
        {"a request file that cannot be written",
         [](GatewayProcess& gw, Terminal& t) {
             std::filesystem::create_directory(gw.txt() / "T1.txt");
             ASSERT_TRUE(t.Send("DC  0002"));
         },
         "槽1的请求未送出（TXT/T1.txt）：无法写入：是文件夹", 1},
        {"a reply of 65,533 bytes", reply(big), "槽1的应答未送出（TXT/R1.txt）：超过65532字节"},
        // Its LEN would be FF 15: a terminal's decoder would restart inside the header.
        {"a reply payload of 65,298 bytes",
         reply(R"({"LXM":"DC","IP":"x","Content":")" + std::string(65294, 'c') + "\"}"),
         "槽1的应答未送出（TXT/R1.txt）：有65298字节，其帧头会含帧头标记FF 15，终端无法读取"},
        {"a reply with a byte-order mark", reply("\xEF\xBB\xBF" + json),
         "槽1的应答未送出（TXT/R1.txt）：以UTF-8字节顺序标记开头，应为GBK文本"},
        {"a reply with text after its JSON", reply(json + " ok"),
         "槽1的应答未送出（TXT/R1.txt）：JSON对象之后还有其他文字"},
        {"a Content that is an object", reply(R"({"LXM":"DC","IP":"x","Content":{"t":"bye"}})"),
         "槽1的应答未送出（TXT/R1.txt）：\"Content\"不是文本或数字"},
        {"an LXM that is a number", reply(R"({"LXM":12,"IP":"x","Content":"bye"})"),
         "槽1的应答未送出（TXT/R1.txt）：\"LXM\"为\"12\"，不是DL、DC、XF或YECX，这种请求没有应答"},
        {"a reply without IP", reply(R"({"LXM":"DC","Content":"bye"})"), "槽1的应答未送出（TXT/R1.txt）：缺少\"IP\""},
        {"a reply for a slot without a terminal", [](GatewayProcess& gw, Terminal&) { ASSERT_TRUE(gw.PostCode(5)); },
         "槽5的应答未送出（TXT/R5.txt）：这个槽没有终端"},
        {"a key file that is a FIFO",
         [](GatewayProcess& gw, Terminal&) {
             gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.2"})");
             ASSERT_EQ(mkfifo((gw.txt() / "Key.txt").c_str(), 0600), 0);
             ASSERT_TRUE(gw.PostCode(13));
         },
         "槽1的密钥未送出（TXT/Key.txt）：不是普通文件"},
        {"a key for an address without a slot",
         [](GatewayProcess& gw, Terminal&) {
             gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.9:2000"})");
             ASSERT_TRUE(gw.PostCode(13));
         },
         "终端“127.0.0.9”的密钥未送出（TXT/Key_CONN.txt）：这个地址没有槽"},
        {"an empty category table",
         [](GatewayProcess& gw, Terminal&) {
             WriteTables(gw);
             WriteLines(CategoryFile(gw.txt()), {});
             ASSERT_TRUE(gw.PostCode(11));
         },
         "槽1的下载未送出（TXT/菜品类别表.txt）：文件中没有任何行"},
        {"a join that cannot be written",
         [](GatewayProcess& gw, Terminal&) {
             WriteTables(gw);
             std::filesystem::create_directory(gw.txt() / "join");
             ASSERT_TRUE(gw.PostCode(11));
         },
         "槽1的下载未送出（TXT/join）：无法写入：是文件夹"},
        {"a download without CONN.txt",
         [](GatewayProcess& gw, Terminal&) {
             std::filesystem::remove(gw.txt() / "CONN.txt");
             ASSERT_TRUE(gw.PostCode(11));
         },
         "下载未送出（TXT/CONN.txt）：不存在"},
    };
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    StderrTail err(gw);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
        c.act(gw, t);
        err.Await(Line(c.line));
        EXPECT_FALSE(t.Next(200)) << "nothing reaches the terminal";
        if (c.code_not_posted) {
            for (auto m = gw.NextMessage(100); m; m = gw.NextMessage(100)) EXPECT_NE(m->lparam, c.code_not_posted);
        }
        EXPECT_EQ(err.Await(Line(c.line), 0), Line(c.line)) << "one line";
        err.Skip();
        for (const char* name : {"T1.txt", "R1.txt", "Key.txt", "join"}) std::filesystem::remove(gw.txt() / name);
    }
    // The slot goes on: a request reaches the host and its reply the terminal.
    ASSERT_TRUE(t.Send("DC  0002"));
    ASSERT_TRUE(gw.ExpectCode(1));
    gw.WriteTxt("R1.txt", json);
    ASSERT_TRUE(gw.PostCode(1));
    EXPECT_TRUE(AwaitPayload(t, "DC  bye"));
}

TEST(GatewayDrops, AnUnwritableDisconnectNoticeSaysWhyAndTheAddressIsServedAgain) {
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    std::filesystem::create_directory(gw.txt() / "DC_CONN.txt");  // cannot be replaced
    const std::string line = Line("终端“127.0.0.2:" + std::to_string(t.local_port()) +
                                  "”的断开通知未送出（TXT/DC_CONN.txt）：无法写入：是文件夹");
    t.Close();
    EXPECT_EQ(StderrTail(gw).Await(line), line) << "one line";
    auto again = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(again.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(again, "LINK"));
}

// How many stderr lines say a reply of slot 1 was not sent, drops counted in summaries included.
int DroppedReplies(const std::string& err) {
    int n = 0;
    const std::string one = GbkToUtf8("槽1的应答未送出（TXT/R1.txt）");
    for (size_t at = err.find(one); at != std::string::npos; at = err.find(one, at + 1)) ++n;
    static const std::regex more(GbkToUtf8("槽1另有([0-9]+)条主机命令因等待过多未送出"));
    for (std::sregex_iterator it(err.begin(), err.end(), more), end; it != end; ++it) n += std::stoi((*it)[1]);
    return n;
}

TEST(GatewayDrops, AReplyRewrittenInPlaceIsSentWholeOrSaidLost) {
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    // The host truncates the file and writes it in two steps, over and over.
    const std::string json = R"({"LXM":"DC","IP":"127.0.0.2","Content":"bye"})";
    gw.WriteTxt("R1.txt", json);
    std::atomic<bool> done{false};
    std::thread host([&] {
        const auto path = gw.txt() / "R1.txt";
        while (!done) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0) continue;
            ssize_t a = write(fd, json.data(), 20);
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // half a file: the case
            ssize_t b = write(fd, json.data() + 20, json.size() - 20);
            close(fd);
            if (a != 20 || b != static_cast<ssize_t>(json.size() - 20)) ADD_FAILURE() << "short write";
        }
    });
    constexpr int kCodes = 300;
    int replies = 0, wrong = 0;
    for (int i = 0; i < kCodes; ++i) {
        ASSERT_TRUE(gw.PostCode(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // codes spread over the host's rewrites
        while (auto f = t.Next(0)) (f->payload == "DC  bye" ? replies : wrong)++;
    }
    WaitUntil([&] {
        while (auto f = t.Next(10)) (f->payload == "DC  bye" ? replies : wrong)++;
        return replies + DroppedReplies(gw.stderr_text()) >= kCodes;
    }, 10000);
    done = true;
    host.join();
    const int dropped = DroppedReplies(gw.stderr_text());
    std::printf("[ figure ] %d codes: %d replies sent whole, %d said lost\n", kCodes, replies, dropped);
    EXPECT_EQ(wrong, 0) << "no reply goes out half-read";
    EXPECT_EQ(replies + dropped, kCodes) << "every code is a reply or a line";
    EXPECT_GE(dropped, 1) << "the host's rewriting was caught at least once";
}

TEST(GatewayDrops, AReplySentOnlyInPartIsSaidLost) {
    GatewayProcess gw;
    gw.Start();
    // A terminal with the smallest receive window that does not read: replies of 60 kB to its
    // idle sender go out at once until the socket takes one only in part, whose rest then
    // waits for the sender's thread (and the replies after it behind that).
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    int smallest = 1;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    sockaddr_in local{}, to{};
    local.sin_family = to.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000002);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(gw.port());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(gw.ExpectCode(81));
    gw.WriteTxt("R1.txt", R"({"LXM":"DC","IP":"127.0.0.2","Content":")" + std::string(60000, 'c') + R"("})");
    // More than the largest send buffer the kernel gives a socket (4 MB by default).
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(gw.PostCode(1));
    // A connection is accepted after the host codes before it were handled (fewer than a turn).
    auto other = gw.Connect(3);
    ASSERT_TRUE(gw.ExpectCode(82, 30000));
    // Gone with a reset before it read a byte.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
    const std::string cut = GbkToUtf8("槽1的应答未送出（TXT/R1.txt）：只送出了一部分，终端连接已断开或写入超时\n");
    EXPECT_TRUE(WaitUntil([&] { return gw.stderr_text().find(cut) != std::string::npos; }, 10000))
        << gw.stderr_text().substr(0, 2000);
}

TEST(GatewayHostCommands, AFloodOfCodesForABusySlotStaysBoundedAndEveryCodeIsAccountedFor) {
    GatewayProcess gw;
    // The sanitizer keeps freed blocks in quarantine on purpose; that is its memory, not the
    // gateway's, so it is kept small here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    gw.AddEnv(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
              "quarantine_size_mb=1:thread_local_quarantine_size_kb=64");
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=3000");  // slot 1's sender is busy while the flood begins
    auto t1 = StartWithSlotOne(gw);
    auto t2 = gw.Connect(3);
    ASSERT_TRUE(gw.ExpectCode(82));
    WriteTables(gw);
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    gw.WriteTxt("R1.txt", R"({"LXM":"DL","IP":"x","MARK":"1","Content":"ok"})");
    ASSERT_TRUE(gw.PostCode(11));
    ASSERT_TRUE(t1.Next());  // the header: the erase pause begins
    std::atomic<int> replies{0};
    std::atomic<bool> done{false};
    std::thread terminal([&] {
        while (!done)
            if (auto f = t1.Next(100); f && f->payload == "DL  1ok") replies++;
    });
    // The host's window takes a handful of datagrams at a time (net.unix.max_dgram_qlen), so the
    // pace here is the machine's; the bound is passed within the first few thousand.
    constexpr int kFlood = 100000;
    std::atomic<int> posted{0};
    const auto start = Clock::now();
    std::thread host([&] {
        for (int i = 0; i < kFlood && gw.PostCode(1); ++i) posted++;
    });
    long long slowest = 0;
    while (posted < kFlood && slowest >= 0) {
        const auto sent = Clock::now();
        if (!t2.Send("LINK") || !AwaitPayload(t2, "LINK", 5000)) slowest = -1;
        else slowest = std::max(slowest, MsSince(sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a probe's pace, not a load
    }
    host.join();
    const long long flood_ms = MsSince(start);
    ASSERT_EQ(posted, kFlood);
    const bool accounted = WaitUntil([&] { return replies + DroppedReplies(gw.stderr_text()) >= kFlood; }, 60000);
    done = true;
    terminal.join();
    const size_t peak_kb = RssKb(gw.pid(), "VmHWM:");
    std::printf("[ figure ] %d codes in %lld ms: %d replies, slowest link of another slot %lld ms, peak %zu KB\n",
                kFlood, flood_ms, replies.load(), slowest, peak_kb);
    EXPECT_TRUE(accounted);
    EXPECT_EQ(replies + DroppedReplies(gw.stderr_text()), kFlood) << gw.stderr_text();
    EXPECT_NE(gw.stderr_text().find(Line("槽1的应答未送出（TXT/R1.txt）：已有4096条主机命令在等待")), std::string::npos);
    EXPECT_GE(slowest, 0) << "the other slot is answered";
    EXPECT_LT(slowest, 1000);
    EXPECT_LT(peak_kb, 64u * 1024);
}

TEST(GatewayHostBytes, DownloadAndKeyBytesThatAreNotGbkBecomeQuestionMarksAndTheEuroSignStays) {
    GatewayProcess gw;
    auto t = StartWithSlotOne(gw);
    // A user row that holds a whole LINK frame, and a dish with 0x80 and the unmapped pair A1 5C.
    const std::string link_frame("\xFF\x15\x00\x07\x01\x00LINK\x06\xF0\x0F", 13);
    const std::string dish = std::string("D\x80" "\xA1\x5C", 4) + "表" + std::string(44, 'd');
    WriteTables(gw, {"shop", "tel", "x", "addr", link_frame});
    WriteLines(DishFile(gw.txt()), {dish});
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    ASSERT_TRUE(gw.PostCode(11));
    const auto frames = WholeDownload(t);
    ASSERT_EQ(frames.size(), 5u);
    const std::string cleaned_row("?\x15\x00\x07\x01\x00LINK\x06?\x0F", 13);
    EXPECT_EQ(frames[2].payload, "CPB D\x80??表" + std::string(44, 'd'));
    EXPECT_EQ(frames[3].payload, "YHXXshop" + std::string(16, ' ') + "tel" + std::string(8, ' ') + "x" +
                                     std::string(10, ' ') + "addr" + std::string(96, ' ') + cleaned_row);
    std::string joined;
    for (const auto& f : frames) joined += f.payload;
    EXPECT_EQ(Decoded(frames), std::vector<std::string>{joined}) << "a decoder sees one message, no LINK inside";
    ASSERT_TRUE(gw.ExpectCode(97));

    // The key: 0xFF, 0x80, and a character cut in half by the 16-byte cut.
    gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    gw.WriteTxt("Key.txt", std::string("\xFF\x15" "AB\x80" "CDEFGHIJK", 14) + "\r\n" + "x表");
    ASSERT_TRUE(gw.PostCode(13));
    auto key = t.Next();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->payload, std::string("KEY ?\x15" "AB\x80" "CDEFGHIJKx?", 20));
    EXPECT_EQ(Decoded({*key}), std::vector<std::string>{key->payload});
}

}  // namespace
}  // namespace zentor::e2e
