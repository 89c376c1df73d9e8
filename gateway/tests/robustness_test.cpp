// Untrusted bytes on the terminal port: random and malformed streams, oversized messages, a
// terminal that never reads, more addresses than slots, connection churn; and load: a busy
// host, terminals that stream without reading, an unread stderr, a connect storm. Bounded in
// count and time; loopback only; nothing here asserts a time but the generous bound within
// which the gateway must end when told to.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "gateway/text/gbk.h"

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

std::string RandomStream(std::mt19937& rng, size_t n) {
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 15);
    std::string s;
    while (s.size() < n) {
        switch (pick(rng)) {
            case 0: s += "\xFF\x15"; break;                                      // a head out of nowhere
            case 1: s += FrameBytes(std::string(byte(rng), 'T'), byte(rng) & 3, byte(rng) & 1); break;
            case 2: s += std::string("\xFF\x15\xFF\xFF\x01\x00", 6); break;     // LEN 65535, never completed
            case 3: s += std::string("\xFF\x15\x00\x00\x01\x00", 6); break;     // LEN 0
            default: s.push_back(static_cast<char>(byte(rng)));
        }
    }
    s.push_back('\0');  // never end on a lone FF, which would hide the next head
    return s;
}

TEST(GatewayRobustness, RandomAndMalformedStreams) {
    GatewayProcess gw;
    gw.Start();
    std::mt19937 rng(20240517);
    std::vector<Terminal> terms = ConnectSlots(gw, 4);
    ASSERT_EQ(terms.size(), 4u);
    for (int round = 0; round < 3; ++round)
        for (auto& t : terms) ASSERT_TRUE(t.SendRaw(RandomStream(rng, 64 * 1024)));
    for (auto& t : terms) {
        ASSERT_TRUE(t.Send("LINK"));
        EXPECT_TRUE(AwaitPayload(t, "LINK"));
    }
    ASSERT_TRUE(terms[0].Send("DC  0002"));
    EXPECT_TRUE(gw.ExpectCode(1));
}

TEST(GatewayRobustness, OversizedMessages) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    const std::string part(60000, 'x');
    // Longer than the content buffer: dropped whole, nothing is echoed.
    ASSERT_TRUE(t.Send("TEST" + part, 1, 1));
    ASSERT_TRUE(t.Send(part, 2, 0));
    // Fits the content buffer but no single frame: not echoed either.
    ASSERT_TRUE(t.Send("TEST" + part, 1, 1));
    ASSERT_TRUE(t.Send(part.substr(0, 10000), 2, 0));
    // The largest payload one frame carries comes back whole.
    const std::string biggest = "TEST" + std::string(65528, 'y');
    ASSERT_TRUE(t.Send(biggest));
    // A head claiming far more than follows stays pending until the next head.
    ASSERT_TRUE(t.SendRaw(std::string("\xFF\x15\xFF\xFF\x01\x00TEST", 10)));
    ASSERT_TRUE(t.Send("LINK"));
    auto f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, biggest);
    f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "LINK");
}

// A message of three frames broken in its middle one, in each way a line breaks it. Nothing of
// it may go on: not the frames before the break, not the ones after it, not the two joined.
TEST(GatewayRobustness, AMessageBrokenInItsMiddleFrameReachesNeitherTheHostNorAnEcho) {
    const std::string card(32, '8');
    struct Message {
        const char* what;
        std::string first, middle, last;
    } const messages[] = {
        // Every part starts like an echo, so a part on its own would be echoed too.
        {"an echo", "TEST-one-", "TEST-two-", "TEST-three"},
        {"an order", "XF  1" + card + "pass123456" + "00:00:01" + "000001DISH-ONE-0000001",
         "000002DISH-TWO-0000002", "000003DISH-THREE-00003"},
    };
    struct Break {
        const char* what;
        std::function<std::string(const Message&)> stream;
    } const breaks[] = {
        {"a bad check byte",
         [](const Message& m) {
             std::string middle = FrameBytes(m.middle, 2, 1);
             middle[middle.size() - 3] ^= 0x01;
             return FrameBytes(m.first, 1, 1) + middle + FrameBytes(m.last, 3, 0);
         }},
        {"a frame cut short, then the next frame's head",
         [](const Message& m) {
             return FrameBytes(m.first, 1, 1) + FrameBytes(m.middle, 2, 1).substr(0, 10) + FrameBytes(m.last, 3, 0);
         }},
        // LEN counts the check byte and the tail: a frame of LEN 1 or 2 has no check byte.
        {"a middle frame of LEN 1",
         [](const Message& m) {
             return FrameBytes(m.first, 1, 1) + std::string("\xFF\x15\x00\x01\x02\x01", 6) + m.middle.substr(0, 1) +
                    FrameBytes(m.last, 3, 0);
         }},
        {"a middle frame of LEN 2",
         [](const Message& m) {
             return FrameBytes(m.first, 1, 1) + std::string("\xFF\x15\x00\x02\x02\x01", 6) + m.middle.substr(0, 2) +
                    FrameBytes(m.last, 3, 0);
         }},
        // The head pair inside the middle frame's payload: what follows it reads as a header.
        {"a restart inside a frame",
         [](const Message& m) {
             return FrameBytes(m.first, 1, 1) + FrameBytes(m.middle + FrameBytes(m.last, 3, 0), 2, 1);
         }},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    for (const auto& m : messages) {
        for (const auto& b : breaks) {
            SCOPED_TRACE(std::string(m.what) + ", " + b.what);
            // The LINK is answered after the broken message was handled: a request file, an
            // echo or a code from it would be there by then.
            ASSERT_TRUE(t.SendRaw(b.stream(m) + FrameBytes("LINK")));
            const auto f = t.Next();
            ASSERT_TRUE(f);
            EXPECT_EQ(f->payload, "LINK") << "the first answer";
            EXPECT_FALSE(std::filesystem::exists(gw.txt() / "T1.txt")) << ReadFile(gw.txt() / "T1.txt");
            EXPECT_FALSE(gw.NextMessage(100)) << "no code for the host";
        }
    }
    // A whole message that follows, starting with SEQ 1, goes on as ever.
    ASSERT_TRUE(t.Send(messages[1].first, 1, 1));
    ASSERT_TRUE(t.Send(messages[1].middle, 2, 0));
    ASSERT_TRUE(gw.ExpectCode(1));
    EXPECT_NE(ReadFile(gw.txt() / "T1.txt").find("\"CPNum\":\"000002\""), std::string::npos);
    ASSERT_TRUE(t.Send(messages[0].first + "whole"));
    EXPECT_TRUE(AwaitPayload(t, messages[0].first + "whole"));
}

TEST(GatewayRobustness, ATerminalThatNeverReadsSlowsNobodyElse) {
    GatewayProcess gw;
    gw.Start();
    auto greedy = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Echo requests it never reads, until its own sending has been blocked for a while.
    const std::string echo = FrameBytes("TEST" + std::string(60000, 'e'));
    size_t sent = 0, stalled_ms = 0;
    while (sent < (64u << 20) && stalled_ms < 500) {
        ssize_t n = send(greedy.fd(), echo.data(), echo.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            stalled_ms = 0;
        } else {
            pollfd p{greedy.fd(), POLLOUT, 0};
            poll(&p, 1, 50);
            stalled_ms += 50;
        }
    }
    // Everyone else is still served: a new terminal, its answers and its requests.
    auto other = gw.Connect(3);
    ASSERT_TRUE(gw.ExpectCode(82));
    ASSERT_TRUE(other.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(other, "LINK"));
    ASSERT_TRUE(other.Send("DC  0003"));
    EXPECT_TRUE(gw.ExpectCode(2));
    gw.WriteTxt("R2.txt", R"({"LXM":"DC","IP":"x","Content":"ok"})");
    gw.PostCode(2);
    EXPECT_TRUE(AwaitPayload(other, "DC  ok"));
}

TEST(GatewayRobustness, MoreAddressesThanSlots) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> slotted = ConnectSlots(gw);
    ASSERT_EQ(slotted.size(), 8u);
    // The ninth address gets no slot, no notice and no threads; its connections are capped.
    std::vector<Terminal> extra;
    for (int i = 0; i < 10; ++i) extra.push_back(gw.Connect(10));
    EXPECT_FALSE(gw.NextMessage(300));
    EXPECT_FALSE(std::filesystem::exists(gw.txt() / "C_CONN9.txt"));
    int closed = 0;
    for (auto& t : extra) closed += t.ClosedByPeer(200);
    EXPECT_EQ(closed, 2);
    ASSERT_TRUE(extra[0].Send("LINK"));
    EXPECT_FALSE(extra[0].Next(200));
    ASSERT_TRUE(slotted[7].Send("LINK"));
    EXPECT_TRUE(AwaitPayload(slotted[7], "LINK"));
}

TEST(GatewayRobustness, ReconnectChurnKeepsOnePairOfThreads) {
    GatewayProcess gw;
    gw.Start();
    const size_t idle = ThreadCount(gw.pid());
    for (int i = 0; i < 30; ++i) {
        auto t = gw.Connect(2);
        ASSERT_TRUE(gw.ExpectCode(81));
        ASSERT_TRUE(t.Send("LINK"));
        ASSERT_TRUE(AwaitPayload(t, "LINK"));
    }
    // The pair of threads made at the slot's first connection serves all 30; none is made per
    // reconnect.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount(gw.pid()) <= idle + 2; }));
}

// Every WM_HOSTLINK code that reaches the test host within `quiet_ms` of the previous one.
std::vector<int64_t> DrainCodes(GatewayProcess& gw, size_t expected, int quiet_ms = 2000) {
    std::vector<int64_t> codes;
    while (codes.size() < expected) {
        auto m = gw.NextMessage(quiet_ms);
        if (!m) break;
        if (m->message == WM_HOSTLINK) codes.push_back(m->lparam);
    }
    return codes;
}

std::map<int64_t, int> Counted(const std::vector<int64_t>& codes) {
    std::map<int64_t, int> n;
    for (auto c : codes) ++n[c];
    return n;
}

TEST(GatewayUnderLoad, EverySlotsCodeArrivesWhileTheHostIsBusy) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw);
    ASSERT_EQ(terms.size(), 8u);
    // The host takes nothing while eight terminals send three requests each: a slot's code
    // that already waits is not queued again, the file holds the latest request.
    for (const char* user : {"0001", "0002", "0003"})
        for (auto& t : terms) ASSERT_TRUE(t.Send(std::string("DC  ") + user));
    ASSERT_TRUE(WaitUntil([&] {
        for (int slot = 1; slot <= 8; ++slot)
            if (ReadFile(gw.txt() / ("T" + std::to_string(slot) + ".txt")).find("\"USER\":\"0003\"") == std::string::npos)
                return false;
        return true;
    })) << "every terminal's last request is in its file";
    auto codes = DrainCodes(gw, 24);
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_GE(Counted(codes)[slot], 1) << "slot " << slot;
        EXPECT_LE(Counted(codes)[slot], 3) << "slot " << slot;
        EXPECT_NE(ReadFile(gw.txt() / ("T" + std::to_string(slot) + ".txt")).find("\"USER\":\"0003\""),
                  std::string::npos);
    }

    // A burst of 30 from one terminal takes nothing from another one's request.
    const std::string burst = [] {
        std::string b;
        for (int i = 0; i < 30; ++i) b += FrameBytes("DC  0002");
        return b;
    }();
    ASSERT_TRUE(terms[0].SendRaw(burst));
    ASSERT_TRUE(terms[1].Send("DC  0003"));
    codes = DrainCodes(gw, 31);
    EXPECT_GE(Counted(codes)[1], 1);
    EXPECT_EQ(Counted(codes)[2], 1);
    // In order: the host still hears a new connection after everything before it.
    auto late = gw.Connect(2);
    EXPECT_TRUE(gw.ExpectCode(81));
}

TEST(GatewayUnderLoad, CodesToAGoneHostCostNothing) {
    GatewayProcess gw;
    gw.Start();
    gw.CloseHost();
    auto t = gw.Connect(2);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(t.Send("DC  0002"));
    ASSERT_TRUE(t.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(t, "LINK"));
    EXPECT_FALSE(gw.Wait(0)) << "still running";
    EXPECT_EQ(gw.stderr_text(), "") << "nothing to say about codes nobody can take";
}

// Terminals that each stream echo requests in small pieces (so that the gateway's reads are
// small too) and never read an answer, until the gateway has taken nothing for 500 ms.
void StreamUntilStalled(std::vector<Terminal>& terms) {
    const std::string echo = FrameBytes("TEST" + std::string(60000, 'e'));
    constexpr size_t kPiece = 1000;
    std::vector<size_t> offset(terms.size(), 0);
    std::vector<int> stalled_ms(terms.size(), 0);
    for (auto& t : terms) {
        int one = 1;
        setsockopt(t.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    for (int tick = 0; tick < 20000; ++tick) {
        bool all_stalled = true;
        for (size_t i = 0; i < terms.size(); ++i) {
            if (stalled_ms[i] >= 500) continue;
            all_stalled = false;
            bool took = false;
            for (int piece = 0; piece < 64; ++piece) {
                const size_t len = std::min(kPiece, echo.size() - offset[i]);
                ssize_t n = send(terms[i].fd(), echo.data() + offset[i], len, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0) break;
                offset[i] = (offset[i] + static_cast<size_t>(n)) % echo.size();
                took = true;
            }
            stalled_ms[i] = took ? 0 : stalled_ms[i] + 1;
        }
        if (all_stalled) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // one tick of the stall count
    }
    ADD_FAILURE() << "the terminals never stalled";
}

TEST(GatewayUnderLoad, StreamingTerminalsThatNeverReadKeepMemoryBounded) {
    GatewayProcess gw;
    // The sanitizer keeps freed blocks in quarantine on purpose; that is its memory, not the
    // gateway's, so it is kept small here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    gw.AddEnv(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
              "quarantine_size_mb=1:thread_local_quarantine_size_kb=64");
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw);
    ASSERT_EQ(terms.size(), 8u);
    for (auto& t : terms) {
        ASSERT_TRUE(t.Send("LINK"));
        ASSERT_TRUE(AwaitPayload(t, "LINK"));
    }
    const size_t before_kb = RssKb(gw.pid());
    ASSERT_GT(before_kb, 0u);
    StreamUntilStalled(terms);
    const size_t peak_kb = RssKb(gw.pid(), "VmHWM:");
    EXPECT_LT(peak_kb - before_kb, 64u * 1024) << "from " << before_kb << " kB to a peak of " << peak_kb << " kB";
    // The gateway still hears the host and the terminals.
    gw.WriteTxt("CONN.txt", R"({"Mark":"0","SaveDay":"1"})");
    ASSERT_TRUE(gw.PostCode(12));
    auto fresh = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(fresh.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(fresh, "LINK"));
}

TEST(GatewayUnderLoad, SigtermEndsItWhileEightTerminalsStreamRequests) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw);
    ASSERT_EQ(terms.size(), 8u);
    // Logging on: every request then costs its file, a log entry and a host code.
    gw.WriteTxt("CONN.txt", R"({"Mark":"1","SaveDay":"7"})");
    ASSERT_TRUE(gw.PostCode(12));
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text().find(GbkToUtf8("日志设置信息保存成功！")) != std::string::npos; }));
    std::string burst;
    for (int i = 0; i < 120000; ++i) burst += FrameBytes("DC  0002");
    std::vector<std::thread> senders;
    for (auto& t : terms) senders.emplace_back([&t, &burst] { t.SendRaw(burst); });
    // Every slot's receive thread is deep in a taken chunk of thousands of requests.
    EXPECT_TRUE(WaitUntil([&] {
        for (int slot = 1; slot <= 8; ++slot)
            if (!std::filesystem::exists(gw.txt() / ("T" + std::to_string(slot) + ".txt"))) return false;
        return true;
    }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(gw.pid(), SIGTERM);
    // The gateway ends within a second; the bound leaves room for a busy machine.
    const auto status = gw.Wait(2000);
    for (auto& t : terms) shutdown(t.fd(), SHUT_RDWR);  // a sender still blocked ends too
    for (auto& s : senders) s.join();
    EXPECT_EQ(status, 0) << "still running 2 s after SIGTERM";
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(GatewayUnderLoad, SigtermEndsItBetweenTwoHostCodesWhileTheHostFloods) {
    GatewayProcess gw;
    gw.Start();
    // Log settings cost two replaces of the registry file and a line each: the host posts
    // faster than they are handled, so the gateway's window stays full.
    gw.WriteTxt("CONN.txt", R"({"Mark":"0","SaveDay":"1"})");
    const std::string saved = GbkToUtf8("日志设置信息保存成功！");
    std::atomic<bool> flooding{true};
    std::thread host([&] {
        while (flooding && gw.PostCode(12)) {
        }
    });
    EXPECT_TRUE(WaitUntil([&] { return Count(gw.stderr_text(), saved) > 600; }, 60000));
    // Frozen in the middle of the flood, so what was handled before the stop is known; the stop
    // goes to the main thread, which takes it first thing when it goes on.
    kill(gw.pid(), SIGSTOP);
    ASSERT_TRUE(WaitUntil([&] { return AllThreadsIn(gw.pid(), 'T'); }));
    const size_t before = Count(gw.stderr_text(), saved);
    syscall(SYS_tgkill, gw.pid(), gw.pid(), SIGTERM);
    kill(gw.pid(), SIGCONT);
    const auto status = gw.Wait(10000);  // the host floods on meanwhile
    flooding = false;
    host.join();
    EXPECT_EQ(status, 0);
    EXPECT_LE(Count(gw.stderr_text(), saved), before + 1) << "host codes handled after the stop";
}

TEST(GatewayUnderLoad, AnUnreadStderrStopsNothing) {
    GatewayProcess gw;
    gw.StderrToUnreadPipe();
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw);
    ASSERT_EQ(terms.size(), 8u);
    // 2000 messages for a person: log settings saved (main thread) and a missing reply file
    // (slot 1's sender), far more than the pipe holds.
    gw.WriteTxt("CONN.txt", R"({"Mark":"0","SaveDay":"1"})");
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(gw.PostCode(12)) << "the gateway stopped taking host codes at " << i;
        ASSERT_TRUE(gw.PostCode(1)) << "the gateway stopped taking host codes at " << i;
    }
    // Every terminal is served and every host code handled.
    for (size_t i = 0; i < terms.size(); ++i) {
        const std::string user = "00" + std::to_string(10 + i);
        ASSERT_TRUE(terms[i].Send("LINK"));
        EXPECT_TRUE(AwaitPayload(terms[i], "LINK")) << "terminal " << i;
        ASSERT_TRUE(terms[i].Send("DC  " + user));
        ASSERT_TRUE(gw.ExpectCode(static_cast<int64_t>(i + 1)));
        gw.WriteTxt("R" + std::to_string(i + 1) + ".txt", R"({"LXM":"DC","IP":"x","Content":")" + user + R"("})");
        ASSERT_TRUE(gw.PostCode(static_cast<int64_t>(i + 1)));
        EXPECT_TRUE(AwaitPayload(terms[i], "DC  " + user)) << "terminal " << i;
    }
    // Once someone reads again, the next message says how many were dropped.
    const std::string seen = gw.DrainStderr();
    EXPECT_NE(seen.find(GbkToUtf8("日志设置信息保存成功！")), std::string::npos);
    ASSERT_TRUE(gw.PostCode(12));
    std::string after;
    ASSERT_TRUE(WaitUntil([&] {
        after += gw.DrainStderr();
        return after.find(GbkToUtf8("日志设置信息保存成功！")) != std::string::npos;
    }));
    EXPECT_NE(after.find(GbkToUtf8("条消息未能写出")), std::string::npos) << after;
}

TEST(GatewayUnderLoad, AStderrLineWrittenOnlyInPartCountsAsNotWritten) {
    GatewayProcess gw;
    gw.StderrToUnreadSocket();
    gw.Start();
    // Lines of 1.5 kB (a download for an address without a slot), so that the socket's small
    // buffer takes some of them in part.
    const std::string address(1500, '9');
    gw.WriteTxt("CONN.txt", R"({"IPAddr":")" + address + R"("})");
    const std::string line = GbkToUtf8("Zentor: 终端“" + address + "”的下载未送出（TXT/CONN.txt）：这个地址没有槽");
    constexpr int kCodes = 200;  // fewer than the main loop takes in one turn
    for (int i = 0; i < kCodes; ++i) ASSERT_TRUE(gw.PostCode(11));
    // A connection is accepted after the host codes that came before it were handled.
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Every line is either whole or counted (a count goes with the whole line after it), once
    // everything is read and one more line has carried the count of those not written.
    const std::regex count_line(GbkToUtf8("Zentor: 另有([0-9]+)条消息未能写出"));
    std::string out;
    size_t whole = 0, in_counts = 0, parts = 0;
    auto account = [&] {
        out += gw.DrainStderr();
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(out.substr(at, end - at));
        whole = in_counts = parts = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            if (lines[i] == line) ++whole;
            else if (std::regex_match(lines[i], m, count_line) && i + 1 < lines.size() && lines[i + 1] == line)
                in_counts += std::stoul(m[1].str());
            else ++parts;
        }
        return whole + in_counts;
    };
    size_t posted = kCodes;
    bool balanced = false;
    // The last line may itself go out in part while the socket still holds earlier bytes.
    for (int attempt = 0; attempt < 5 && !balanced; ++attempt) {
        ASSERT_TRUE(gw.PostCode(11));
        ++posted;
        balanced = WaitUntil([&] { return account() == posted; }, 3000);
    }
    EXPECT_TRUE(balanced) << whole << " whole and " << in_counts << " counted of " << posted;
    EXPECT_GT(parts, 0u) << "no line went out in part: nothing was shown";
}

TEST(GatewayUnderLoad, AnUnwritableConnectNoticeIsSaidOnceOnStderrAndInTheDailyLog) {
    GatewayProcess gw;
    gw.Start();
    // A folder in the notice's place: even root cannot replace it with a file.
    std::filesystem::create_directories(gw.txt() / "C_CONN1.txt");
    std::filesystem::create_directories(gw.txt() / "LOG");
    auto t = gw.Connect(2);
    const std::string gbk_line = "终端“127.0.0.2”的连接通知未送出（TXT/C_CONN1.txt）：无法写入：是文件夹，重新连接前不予服务\r\n";
    const std::string line = GbkToUtf8(gbk_line.substr(0, gbk_line.size() - 2));
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text().find(line) != std::string::npos; }));
    EXPECT_EQ(gw.stderr_text(), "Zentor: " + line + "\n");
    std::string log;
    ASSERT_TRUE(WaitUntil([&] {
        log.clear();
        for (auto& e : std::filesystem::directory_iterator(gw.txt() / "LOG")) log += ReadFile(e.path());
        return log.size() >= gbk_line.size();
    }));
    EXPECT_EQ(log.substr(log.size() - gbk_line.size()), gbk_line);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_FALSE(gw.NextMessage(200)) << "no connect code";
    // The connection stays unserved; a new one is served once the folder is writable again.
    std::filesystem::remove(gw.txt() / "C_CONN1.txt");
    ASSERT_TRUE(t.Send("LINK"));
    EXPECT_FALSE(t.Next(300));
    auto again = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(again.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(again, "LINK"));
}

TEST(GatewayUnderLoad, AConnectStormLeavesTheDescriptorsAsItFoundThem) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> first = ConnectSlots(gw);
    ASSERT_EQ(first.size(), 8u);
    const size_t fds_before = OpenFdCount(gw.pid());
    std::vector<Terminal> storm;
    for (int i = 0; i < 500; ++i) {
        storm.push_back(gw.Connect(2 + i % 8));
        ASSERT_TRUE(storm.back().connected()) << i;
    }
    // Every address's connect is told to the host; one that already waits is not told twice.
    const auto codes = DrainCodes(gw, 500);
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_GE(Counted(codes)[80 + slot], 1) << "slot " << slot;
        EXPECT_LE(Counted(codes)[80 + slot], slot <= 4 ? 63 : 62) << "slot " << slot;
    }
    // The newest connection of each address is served.
    ASSERT_TRUE(storm.back().Send("LINK"));
    EXPECT_TRUE(AwaitPayload(storm.back(), "LINK", 30000)) << "once the storm's connections are handled";
    storm.clear();
    first.clear();
    EXPECT_TRUE(WaitUntil([&] { return OpenFdCount(gw.pid()) == fds_before; }, 10000))
        << OpenFdCount(gw.pid()) << " descriptors, " << fds_before << " before";
}

}  // namespace
}  // namespace zentor::e2e
