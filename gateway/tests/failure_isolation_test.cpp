// A failure inside one piece of work (a message, a command, a connection event, a host code),
// whatever its type, ends only that piece: the thread or the main loop goes on with the next.
// The threads run in-process here, over a socket pair or loopback, with a context whose
// collaborators throw on purpose.
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <mutex>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gateway/host/host_link.h"
#include "gateway/server/gateway.h"
#include "gateway/server/receive_thread.h"
#include "gateway/server/send_thread.h"
#include "gateway_harness.h"
#include "thread_start_fault.h"
#include "testing/plain/host_window.h"
#include "testing/plain/terminal_frame.h"
#include "testing/plain/temp_dir.h"

namespace zentor::e2e {
namespace {

// The far end of a slot's connection, reading frames as a terminal would.
class PairedConnection {
public:
    PairedConnection() {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        conn = std::make_shared<Connection>(sv[0], "127.0.0.9", 4000, std::chrono::milliseconds(2000));
        far_ = sv[1];
    }
    ~PairedConnection() { close(far_); }

    // The payload of the next frame, or "" when none came in time.
    std::string NextPayload() {
        for (;;) {
            if (auto frame = testing_support::take_frame(pending_)) return frame->payload;
            pollfd p{far_, POLLIN, 0};
            if (poll(&p, 1, 3000) != 1) return "";
            char c[4096];
            ssize_t n = recv(far_, c, sizeof c, 0);
            if (n <= 0) return "";
            pending_.append(c, static_cast<size_t>(n));
        }
    }

    std::shared_ptr<Connection> conn;

private:
    int far_ = -1;
    std::string pending_;
};

TEST(FailureIsolation, AThrowingMessageEndsOnlyItselfOnTheReceiveThread) {
    testing_support::TempDir dir;
    std::atomic<int> posts{0};
    GatewayContext ctx;
    ctx.txt_dir = dir.path();
    ctx.post_host = [&](int64_t) {
        if (posts++ == 0) throw std::bad_alloc();
    };
    PairedConnection pair;
    auto snd = std::make_shared<SendThread>(1, ctx);
    snd->Serve(pair.conn);
    ReceiveThread rcv(1, "127.0.0.9", snd, ctx);
    rcv.Serve(pair.conn);
    // Two requests and a link check in one read: the first request's post throws.
    const std::string bytes = FrameBytes("DC  0002") + FrameBytes("DC  0003") + FrameBytes("LINK");
    ASSERT_TRUE(rcv.Enqueue(bytes.data(), bytes.size()));
    EXPECT_EQ(pair.NextPayload(), "LINK");
    EXPECT_TRUE(WaitUntil([&] { return posts == 2; }));
    EXPECT_EQ(ReadFile(dir / "T1.txt"), "{\"LXM\":\"DC  \",\"IP\":\"127.0.0.9\",\"USER\":\"0003\"}\r\n");
}

TEST(FailureIsolation, AThrowingCommandEndsOnlyItselfOnTheSendThread) {
    testing_support::TempDir dir;
    StatusReporter status(dir.path(), [](int64_t) { throw std::logic_error("host gone mad"); });
    GatewayContext ctx;
    ctx.txt_dir = dir.path();
    ctx.settings.erase_delay = std::chrono::milliseconds(1);
    ctx.settings.packet_delay = std::chrono::milliseconds(1);
    ctx.status = &status;
    PairedConnection pair;
    SendThread snd(1, ctx);
    snd.Serve(pair.conn);
    std::ofstream(PasswordFile(dir.path())) << "0001\r\n";
    // The post of the download's closing status throws, on the status report's own thread: the
    // next command still runs, and the status is still there for a host to read.
    ASSERT_TRUE(snd.Post({CMD_DOWNLOAD, "", nullptr, {false, false, false, true}}));
    ASSERT_TRUE(snd.Post({CMD_LINK, "", nullptr, {}}));
    EXPECT_EQ(pair.NextPayload(), "QBKSXGMM");
    EXPECT_EQ(pair.NextPayload(), "XGMM0001");
    EXPECT_EQ(pair.NextPayload(), "LINK");
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(dir / "CONN.txt") == "下载完成\r\n"; }));
}

// A gateway on the main loop of an in-process thread, with its own window and port.
class InProcessGateway {
public:
    InProcessGateway() {
        std::filesystem::create_directories(dir_ / "TXT");
        std::filesystem::create_directories(dir_ / "link");
        ctx.txt_dir = dir_ / "TXT";
    }
    ~InProcessGateway() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
        if (loop_.joinable()) loop_.join();
        close(wake_);
    }
    bool Start() {
        window_ = std::make_unique<HostLinkWindow>(dir_ / "link", 0x10001);
        for (int attempt = 0; attempt < 5; ++attempt) {
            ctx.settings.port = static_cast<uint16_t>(20000 + (getpid() * 7 + attempt * 131) % 12000);
            gateway_ = std::make_unique<Gateway>(ctx, *window_);
            if (gateway_->Listen()) {
                loop_ = std::thread([this] { gateway_->Run(wake_); });
                return true;
            }
        }
        return false;
    }
    void PostCode(int64_t code) {
        testing_support::post_to_window(-1, WindowPath(dir_ / "link", 0x10001), WM_HOSTLINK, code);
    }
    Terminal Connect(int n) { return Terminal(n, ctx.settings.port); }
    std::filesystem::path txt() const { return dir_ / "TXT"; }

    GatewayContext ctx;

private:
    testing_support::TempDir dir_;
    int wake_ = eventfd(0, EFD_CLOEXEC);
    std::unique_ptr<HostLinkWindow> window_;
    std::unique_ptr<Gateway> gateway_;
    std::thread loop_;
};

TEST(FailureIsolation, AThrowingConnectOrHostCodeEndsOnlyItselfOnTheMainLoop) {
    InProcessGateway gw;
    std::atomic<int> connects{0};
    gw.ctx.post_host = [&](int64_t code) {
        if (code > 80 && connects++ == 0) throw std::bad_alloc();
    };
    StatusReporter status(gw.txt(), [](int64_t) { throw std::runtime_error("no host"); });
    gw.ctx.status = &status;
    ASSERT_TRUE(gw.Start());
    // The first connect fails inside its event: that connection is closed, unserved.
    auto first = gw.Connect(2);
    EXPECT_TRUE(first.ClosedByPeer());
    // A download whose status is reported from the main thread, and whose post throws.
    auto t = gw.Connect(2);
    ASSERT_TRUE(WaitUntil([&] { return connects == 2; }));
    std::filesystem::create_directories(gw.txt());
    std::ofstream(gw.txt() / "CONN.txt") << R"({"IPAddr":"127.0.0.2"})";
    gw.PostCode(11);  // no tables: the status says so, and its post throws
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(gw.txt() / "CONN.txt") &&
                                       ReadFile(gw.txt() / "CONN.txt").find("IPAddr") == std::string::npos; }));
    ASSERT_TRUE(t.Send("LINK"));
    auto f = t.Next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, "LINK");
}

TEST(FailureIsolation, AConnectWhoseThreadsCannotStartLeavesTheSlotToTheNextOne) {
    // The slot's first thread fails to start, or its second after the first has started.
    for (int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        std::mutex mutex;
        std::vector<int64_t> posted;
        InProcessGateway gw;  // after what its host posts into, so it ends first
        gw.ctx.post_host = [&](int64_t code) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(code);
        };
        auto codes = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return posted;
        };
        ASSERT_TRUE(gw.Start());
        FailThreadStart(nth);
        auto first = gw.Connect(2);
        EXPECT_TRUE(first.ClosedByPeer());
        // The host never heard of a slot that could not be served.
        EXPECT_EQ(codes(), std::vector<int64_t>{});
        EXPECT_FALSE(std::filesystem::exists(gw.txt() / "C_CONN1.txt"));
        auto again = gw.Connect(2);
        EXPECT_TRUE(WaitUntil([&] { return codes() == std::vector<int64_t>{81}; }));
        ASSERT_TRUE(again.Send("LINK"));
        auto f = again.Next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, "LINK");
    }
}

}  // namespace
}  // namespace zentor::e2e
