// Untrusted bytes on the terminal port: random and malformed streams, oversized messages, a
// terminal that never reads, more addresses than slots, connection churn. Bounded in count
// and time; loopback only.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <filesystem>
#include <random>
#include <thread>

#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

// Reads frames until one carries `payload`; false when none does in time.
bool AwaitPayload(Terminal& t, const std::string& payload, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        auto f = t.Next(100);
        if (f && f->payload == payload) return true;
    }
    return false;
}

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
    std::vector<Terminal> terms;
    for (int n = 2; n <= 5; ++n) {
        terms.push_back(gw.Connect(n));
        ASSERT_TRUE(gw.ExpectCode(79 + n));
    }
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
    std::vector<Terminal> slotted;
    for (int n = 2; n <= 9; ++n) {
        slotted.push_back(gw.Connect(n));
        ASSERT_TRUE(gw.ExpectCode(79 + n));
    }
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

size_t ThreadCount(int pid) {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

TEST(GatewayRobustness, ReconnectChurnEndsTheOldThreads) {
    GatewayProcess gw;
    gw.Start();
    const size_t idle = ThreadCount(gw.pid());
    for (int i = 0; i < 30; ++i) {
        auto t = gw.Connect(2);
        ASSERT_TRUE(gw.ExpectCode(81));
        ASSERT_TRUE(t.Send("LINK"));
        ASSERT_TRUE(AwaitPayload(t, "LINK"));
    }
    // One pair of threads for the slot remains; the 29 replaced pairs are ended and joined.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount(gw.pid()) <= idle + 2; }));
}

}  // namespace
}  // namespace zentor::e2e
