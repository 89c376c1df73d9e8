// The gateway at its edges, each on a real Zentor over loopback: host commands behind a full
// answer queue, host files that are FIFOs, devices or huge, a flood of one terminal's codes,
// connections it cannot announce, a reconnect storm, request bytes that are not GBK, daily
// logs planted with symlinks and FIFOs, log settings with line breaks. Every wait is bounded;
// the times printed are goals to read, the bounds asserted only show that nothing froze.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "gateway/download/table_packager.h"
#include "gateway/text/gbk.h"

#include "gateway_harness.h"
#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"

namespace zentor::e2e {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Link checks for `ms`, one at a time; the slowest answer in ms, or -1 when one never came.
long long SlowestLink(Terminal& t, int ms) {
    long long slowest = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        const auto sent = Clock::now();
        if (!t.Send("LINK") || !AwaitPayload(t, "LINK", 5000)) return -1;
        slowest = std::max(slowest, MsSince(sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a probe's pace, not a load
    }
    return slowest;
}

// CPU time the process has used, in ms.
long long CpuMs(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

std::string Today(int slot) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d%d.TXT", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, slot);
    return name;
}

// Two terminals told to the host: slots 1 and 2.
std::pair<Terminal, Terminal> TwoSlots(GatewayProcess& gw) {
    auto a = gw.Connect(2);
    EXPECT_TRUE(gw.ExpectCode(81));
    auto b = gw.Connect(3);
    EXPECT_TRUE(gw.ExpectCode(82));
    return {std::move(a), std::move(b)};
}

TEST(GatewayHostCommands, AReplyWaitsBehindSeventyLinkChecksDuringADownload) {
    GatewayProcess gw;
    gw.AddEnv("ZENTOR_ERASE_DELAY_MS=1000");
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
    std::ofstream(CategoryFile(gw.txt())) << "CAT00000000001\r\n";
    std::ofstream(DishFile(gw.txt())) << std::string(50, 'D') << "\r\n";
    std::ofstream(UserFile(gw.txt())) << "U\r\n";
    std::ofstream(PasswordFile(gw.txt())) << "0001\r\n";
    ASSERT_TRUE(gw.PostCode(11));
    auto header = t.Next();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->payload.substr(0, 4), "QBKS");
    // The send thread pauses for the erase: 70 link checks fill the answer queue behind it. A
    // request after the 64th reaches the host only once the receive thread has queued the 64
    // answers before it, so the reply posted when the host hears of it queues behind them; the
    // last six link checks wait for room.
    std::string frames;
    for (int i = 0; i < 64; ++i) frames += FrameBytes("LINK");
    frames += FrameBytes("DC  0002");
    for (int i = 0; i < 6; ++i) frames += FrameBytes("LINK");
    ASSERT_TRUE(t.SendRaw(frames));
    ASSERT_TRUE(gw.ExpectCode(1)) << "the request behind the first 64 link checks";
    gw.WriteTxt("R1.txt", R"({"LXM":"DL","IP":"x","MARK":"0","Content":""})");
    ASSERT_TRUE(gw.PostCode(1));
    int link_answers = 0, links_before_reply = -1;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while ((links_before_reply < 0 || link_answers < 70) && Clock::now() < end) {
        auto f = t.Next(500);
        if (!f) continue;
        link_answers += f->payload == "LINK";
        if (f->payload == "DL  0") links_before_reply = link_answers;
    }
    EXPECT_GE(links_before_reply, 0) << "the reply queued behind the answers arrives";
    EXPECT_GE(links_before_reply, 64) << "in order: after the 64 answers queued before it";
    EXPECT_EQ(link_answers, 70) << "and no answer is lost";
}

TEST(GatewayHostCommands, AReplyReachesATerminalThatPausedReadingAfterAFloodOfEchoes) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // Echoes it does not read, until its own sending has been blocked for a while: the
    // socket buffers and the answer queue are full.
    const std::string echo = FrameBytes("TEST" + std::string(2000, 'e'));
    std::string batch;
    for (int i = 0; i < 32; ++i) batch += echo;
    size_t sent = 0;
    long long stalled_ms = 0;
    while (sent < (64u << 20) && stalled_ms < 300) {
        pollfd p{t.fd(), POLLOUT, 0};
        if (poll(&p, 1, 50) != 1) {
            stalled_ms += 50;
            continue;
        }
        const ssize_t n = send(t.fd(), batch.data(), batch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n), stalled_ms = 0;
        if (n > 0 && static_cast<size_t>(n) < batch.size()) {
            ASSERT_TRUE(t.SendRaw(batch.substr(static_cast<size_t>(n))));  // keep frames whole
            sent += batch.size() - static_cast<size_t>(n);
        }
    }
    gw.WriteTxt("R1.txt", R"({"LXM":"DL","IP":"x","MARK":"1","Content":"ok"})");
    ASSERT_TRUE(gw.PostCode(1));
    // The terminal goes on not reading while the reply waits: the case itself, well under the
    // 10 s cut-off.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(AwaitPayload(t, "DL  1ok", 60000)) << sent << " bytes of echoes sent";
}

// What stands in R1.txt, Key.txt or a table's place, and the host code that reads it.
struct BadFile {
    const char* what;
    std::function<std::filesystem::path(const std::filesystem::path& txt)> file;
    int64_t code;
    std::function<void(const std::filesystem::path&)> make;
};

void BigFile(const std::filesystem::path& p, size_t bytes, char fill) {
    std::ofstream out(p, std::ios::binary);
    std::string chunk(1 << 20, fill);
    for (size_t done = 0; done < bytes; done += chunk.size()) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

// The gateway's peak resident memory, the sanitizers' own included.
constexpr size_t kPeakLimitKb = 64u * 1024;

TEST(GatewayHostFiles, FilesThatCannotBeReadFreezeNothing) {
    const BadFile cases[] = {
        {"a FIFO as the reply", [](auto& d) { return d / "R1.txt"; }, 1, [](auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a symlink to /dev/zero as the reply", [](auto& d) { return d / "R1.txt"; }, 1,
         [](auto& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
        {"50 MB of line ends as the reply", [](auto& d) { return d / "R1.txt"; }, 1, [](auto& p) { BigFile(p, 50u << 20, '\n'); }},
        {"a FIFO as the key", [](auto& d) { return d / "Key.txt"; }, 13, [](auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"20 MB of key", [](auto& d) { return d / "Key.txt"; }, 13, [](auto& p) { BigFile(p, 20u << 20, 'k'); }},
        {"20 MB of categories", CategoryFile, 11, [](auto& p) { BigFile(p, 20u << 20, 'c'); }},
        {"a FIFO as a table", CategoryFile, 11, [](auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayProcess gw;
        gw.Start();
        auto [a, b] = TwoSlots(gw);
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
        gw.WriteTxt("Key_CONN.txt", R"({"IPAddr":"127.0.0.2"})");
        c.make(c.file(gw.txt()));
        ASSERT_TRUE(gw.PostCode(c.code));
        ASSERT_TRUE(gw.PostCode(c.code));
        const long long slowest = SlowestLink(b, 500);
        std::printf("[ figure ] %s: slowest link answer of another slot %lld ms (goal 50 ms)\n", c.what, slowest);
        EXPECT_GE(slowest, 0) << "the other slot is answered";
        EXPECT_LT(slowest, 1000) << "and nothing froze";
        // The slot whose file was refused still answers; nothing of the file went out.
        ASSERT_TRUE(a.Send("LINK"));
        auto f = a.Next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->payload, "LINK");
        if (c.code == 11) {
            EXPECT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "CONN.txt") == "菜品类别表文件不存在,下载停止！\r\n"; }))
                << "refused as a table that cannot be read";
        }
        std::printf("[ figure ] %s: peak resident memory %zu KB\n", c.what, RssKb(gw.pid(), "VmHWM:"));
        EXPECT_LT(RssKb(gw.pid(), "VmHWM:"), kPeakLimitKb);
        const auto asked = Clock::now();
        kill(gw.pid(), SIGTERM);
        EXPECT_EQ(gw.Wait(5000), 0);
        std::printf("[ figure ] %s: SIGTERM to exit %lld ms (goal 1 s)\n", c.what, MsSince(asked));
        EXPECT_LT(MsSince(asked), 2000);
    }
}

// A folder where the host should have left a file is said as a folder, the word a host author
// looks for in the README's list.
TEST(GatewayHostFiles, AFolderInPlaceOfAHostFileIsSaidToBeAFolder) {
    using Path = std::filesystem::path;
    struct Case {
        const char* what;
        std::function<Path(const Path& txt)> file;
        int64_t code;
        std::string line;
        bool told;  // the host also gets a status and its 97
    } const cases[] = {
        {"the reply", [](const Path& d) { return d / "R1.txt"; }, 1, "槽1的应答未送出（TXT/R1.txt）：是文件夹", false},
        {"the dish table", DishFile, 11, "槽1的下载未送出（TXT/菜品表.txt）：是文件夹", true},
        {"CONN.txt", [](const Path& d) { return d / "CONN.txt"; }, 11, "下载未送出（TXT/CONN.txt）：是文件夹", false},
        {"Key_CONN.txt", [](const Path& d) { return d / "Key_CONN.txt"; }, 13,
         "密钥未送出（TXT/Key_CONN.txt）：是文件夹", true},
    };
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    std::ofstream(CategoryFile(gw.txt()), std::ios::binary) << "CAT00000000001\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.2"})");
        const Path folder = c.file(gw.txt());
        std::filesystem::remove(folder);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_TRUE(gw.PostCode(c.code));
        const std::string line = GbkToUtf8("Zentor: " + c.line + "\n");
        EXPECT_TRUE(WaitUntil([&] { return gw.stderr_text().find(line) != std::string::npos; })) << gw.stderr_text();
        // The status lands in CONN.txt before its 97; the next case replaces CONN.txt only after.
        if (c.told) {
            EXPECT_TRUE(gw.ExpectCode(97, 30000));
        }
        std::filesystem::remove(folder);
    }
}

TEST(GatewayHostFiles, OneTerminalsFloodLeavesRoomForAnothersCode) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw, 8);
    ASSERT_EQ(terms.size(), 8u);
    // The host takes nothing for 2 s while terminal 1 streams 6000 requests, far more than the
    // 4096 codes the gateway would keep; then terminal 8 asks once.
    std::string burst;
    for (int i = 0; i < 6000; ++i) burst += FrameBytes("DC  0002");
    ASSERT_TRUE(terms[0].SendRaw(burst));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the host not reading is the case
    ASSERT_TRUE(terms[7].Send("DC  0008"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(gw.txt() / "T8.txt").find("0008") != std::string::npos; }))
        << "the gateway has taken terminal 8's request while the host still reads nothing";
    std::map<int64_t, int> seen;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (seen[8] == 0 && Clock::now() < end)
        if (auto m = gw.NextMessage(500)) seen[m->lparam]++;
    EXPECT_EQ(seen[8], 1) << "terminal 8's request reaches the host";
    EXPECT_GE(seen[1], 1);
    EXPECT_EQ(gw.stderr_text().find(GbkToUtf8("发往主机的消息过多")), std::string::npos) << gw.stderr_text();
}

TEST(GatewayConnections, AnUnwritableNoticeCapsThatAddresssConnections) {
    GatewayProcess gw;
    gw.Start();
    auto other = gw.Connect(3);
    ASSERT_TRUE(gw.ExpectCode(81));
    std::filesystem::create_directories(gw.txt() / "C_CONN2.txt");  // cannot be replaced
    const size_t fds_before = OpenFdCount(gw.pid());
    std::vector<Terminal> unserved;
    for (int i = 0; i < 200; ++i) unserved.push_back(gw.Connect(2));
    ASSERT_TRUE(other.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(other, "LINK"));
    EXPECT_TRUE(WaitUntil([&] { return OpenFdCount(gw.pid()) <= fds_before + 8 + 2; }))
        << OpenFdCount(gw.pid()) << " descriptors, " << fds_before << " before";
    // Connections still in the listen queue hold no descriptor of the gateway yet, so on a busy
    // machine some are closed only after the count above has fallen: look until all but the
    // kept ones are seen closed, or long after they should have been.
    std::vector<bool> seen_closed(unserved.size(), false);
    int closed = 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (closed < 190 && Clock::now() < end)
        for (size_t i = 0; i < unserved.size(); ++i)
            if (!seen_closed[i] && unserved[i].ClosedByPeer(20)) {
                seen_closed[i] = true;
                ++closed;
            }
    EXPECT_GE(closed, 190);
}

TEST(GatewayConnections, TheDescriptorLimitDoesNotSpinTheMainLoop) {
    GatewayProcess gw;
    gw.Start();
    // Every slot taken and answered once before the limit: the sanitizer build needs
    // descriptors of its own the first time it checks a call, as a thread starts or ends.
    std::vector<Terminal> slots;
    for (int n = 2; n <= 9; ++n) {
        slots.push_back(gw.Connect(n));
        ASSERT_TRUE(gw.ExpectCode(79 + n));
        ASSERT_TRUE(slots.back().Send("LINK"));
        ASSERT_TRUE(AwaitPayload(slots.back(), "LINK"));
    }
    Terminal& b = slots[1];
    ASSERT_TRUE(WaitUntil([&] { return AllThreadsAsleep(gw.pid()); })) << "the last threads have started";
    // Room for a handful of descriptors more, then a crowd of new connections.
    rlimit before{};
    ASSERT_EQ(prlimit(gw.pid(), RLIMIT_NOFILE, nullptr, &before), 0);
    const rlimit tight{OpenFdCount(gw.pid()) + 3, before.rlim_max};  // the soft limit only
    ASSERT_EQ(prlimit(gw.pid(), RLIMIT_NOFILE, &tight, nullptr), 0) << std::strerror(errno);
    std::vector<Terminal> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(gw.Connect(10 + i % 4));
    // Its line says so, in UTF-8 like every other line although no descriptor is left.
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text().find(GbkToUtf8("描述符已用尽")) != std::string::npos; }))
        << "the gateway has met the limit";
    const long long cpu_before = CpuMs(gw.pid());
    const auto wall = Clock::now();
    const long long slowest = SlowestLink(b, 1000);
    const long long cpu = CpuMs(gw.pid()) - cpu_before;
    std::printf("[ figure ] at the descriptor limit: %lld ms CPU in %lld ms, slowest link %lld ms\n", cpu,
                MsSince(wall), slowest);
    EXPECT_GE(slowest, 0) << "a served terminal is still answered";
    EXPECT_LT(cpu, MsSince(wall) / 2) << "the main loop rests instead of spinning";
    // Descriptors again for the end, where the sanitizer build checks each ending thread.
    ASSERT_EQ(prlimit(gw.pid(), RLIMIT_NOFILE, &before, nullptr), 0) << std::strerror(errno);
    crowd.clear();
    ASSERT_TRUE(b.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(b, "LINK"));
}

TEST(GatewayConnections, AReconnectStormLeavesAnotherTerminalAnswered) {
    GatewayProcess gw;
    gw.Start();
    auto [a, b] = TwoSlots(gw);
    for (Terminal* t : {&a, &b}) {  // both slots' threads are running
        ASSERT_TRUE(t->Send("LINK"));
        ASSERT_TRUE(AwaitPayload(*t, "LINK"));
    }
    const size_t threads = ThreadCount(gw.pid());
    std::atomic<bool> done{false};
    std::thread storm([&] {
        for (int i = 0; i < 1000; ++i) {
            Terminal t = gw.Connect(2);
            if (!t.connected()) break;
        }
        done = true;
    });
    long long slowest = 0;
    int checks = 0;
    while (!done) {
        const auto sent = Clock::now();
        if (!b.Send("LINK") || !AwaitPayload(b, "LINK", 5000)) {
            slowest = -1;
            break;
        }
        slowest = std::max(slowest, MsSince(sent));
        ++checks;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a probe's pace, not a load
    }
    storm.join();
    std::printf("[ figure ] 1000 reconnects: %d link checks of another slot, slowest %lld ms (goal 50 ms)\n",
                checks, slowest);
    EXPECT_GE(slowest, 0);
    EXPECT_LT(slowest, 1000);
    EXPECT_LE(ThreadCount(gw.pid()), threads) << "the slot's threads live on; none is made per reconnect";
    auto last = gw.Connect(2);
    ASSERT_TRUE(last.Send("LINK"));
    EXPECT_TRUE(AwaitPayload(last, "LINK"));
}

// `python3 -c <code> <arg>`, run to its end.
testing_support::ProcessResult Python(const std::string& code, const std::string& arg) {
    testing_support::TempDir dir;
    return testing_support::Process("/usr/bin/python3", {"-c", code, arg}, dir.path(), {}, "python", {}).wait();
}

TEST(GatewayRequests, BytesThatAreNotGbkBecomeQuestionMarksAndTheEuroSignStays) {
    GatewayProcess gw;
    gw.Start();
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    // A serial number with 0x80, 0xFF, the unmapped pair A1 5C and a real character.
    const std::string serial = std::string("1\x80" "2\xFF" "3\xA1\x5C", 7) + "表9";
    ASSERT_TRUE(t.Send("DL  " + serial + "0002pass1234"));
    ASSERT_TRUE(gw.ExpectCode(1));
    const std::string file = ReadFile(gw.txt() / "T1.txt");
    EXPECT_NE(file.find("\"SNNum\":\"1\x80" "2?3?表9\""), std::string::npos) << file;
    // Python's GBK lacks the one-byte euro sign that the system's has, so it is given here.
    const auto check = Python("import json,sys; b=open(sys.argv[1],'rb').read().replace(b'\\x80',b'E'); "
                              "d=json.loads(b.decode('gbk')); "
                              "sys.exit(0 if d['USER']=='0002' and d['SNNum']=='1E2?3?\\u88689' else 3)",
                              (gw.txt() / "T1.txt").string());
    EXPECT_EQ(check.status, 0) << check.err;
}

TEST(GatewayLog, DailyLogsAreTheOwnersAndFollowNothingPlanted) {
    GatewayProcess gw;
    gw.Start();
    std::vector<Terminal> terms = ConnectSlots(gw, 3);
    ASSERT_EQ(terms.size(), 3u);
    gw.WriteTxt("CONN.txt", R"({"Mark":"1","SaveDay":"7"})");
    ASSERT_TRUE(gw.PostCode(12));
    ASSERT_TRUE(WaitUntil([&] { return !gw.stderr_text().empty(); }));
    const auto log = gw.txt() / "LOG";
    std::filesystem::create_directories(log);
    const auto outside = gw.txt() / "outside.txt";
    gw.WriteTxt("outside.txt", "");
    ASSERT_EQ(symlink(outside.c_str(), (log / Today(2)).c_str()), 0);
    ASSERT_EQ(mkfifo((log / Today(3)).c_str(), 0600), 0);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(terms[slot - 1].Send("DC  0002"));
        ASSERT_TRUE(gw.ExpectCode(slot)) << "the request reaches the host whatever its log is";
        gw.WriteTxt("R" + std::to_string(slot) + ".txt", R"({"LXM":"DC","IP":"x","Content":"bye"})");
        ASSERT_TRUE(gw.PostCode(slot));
        EXPECT_TRUE(AwaitPayload(terms[slot - 1], "DC  bye")) << "and its reply the terminal";
    }
    struct stat st {};
    ASSERT_EQ(stat((log / Today(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(outside), "") << "nothing written through the symlink";
    ASSERT_EQ(lstat((log / Today(3)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_TRUE(terms[2].Send("LINK"));
    EXPECT_TRUE(AwaitPayload(terms[2], "LINK"));
}

TEST(GatewayLog, AMarkWithALineBreakKeepsTheStoredSettings) {
    GatewayProcess gw;
    gw.Start();
    gw.WriteTxt("CONN.txt", R"({"Mark":"1","SaveDay":"7"})");
    ASSERT_TRUE(gw.PostCode(12));
    const std::string stored = "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=1\r\nsave_duration=7\r\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(gw.registry()) == stored; }));
    gw.WriteTxt("CONN.txt", R"({"Mark":"0\r\n[Other]\r\nsave_log=1","SaveDay":"7"})");
    ASSERT_TRUE(gw.PostCode(12));
    const std::string line = GbkToUtf8("Zentor: 日志设置\"Mark\"不是十进制整数，保留原值\n");
    ASSERT_TRUE(WaitUntil([&] { return gw.stderr_text().find(line) != std::string::npos; })) << gw.stderr_text();
    EXPECT_EQ(ReadFile(gw.registry()), stored);
    // Logging stays on: a request is logged.
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(t.Send("DC  0002"));
    ASSERT_TRUE(gw.ExpectCode(1));
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(gw.txt() / "LOG" / Today(1)); }));
}

TEST(GatewayLog, SettingsThatCannotBeReadOrStoredSayWhy) {
    GatewayProcess gw;
    gw.Start();
    struct Case {
        const char* what;
        std::string conn;
        bool registry_a_folder;
        std::string line;
    };
    const Case cases[] = {
        {"not JSON", "Mark=1", false, "日志设置未保存（TXT/CONN.txt）：不是有效的JSON"},
        {"no SaveDay", R"({"Mark":"1"})", false, "日志设置未保存：缺少\"SaveDay\""},
        {"the registry file a folder", R"({"Mark":"1","SaveDay":"7"})", true,
         "日志设置无法存入" + Utf8ToGbk(gw.registry().string()) + "：是文件夹"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.registry_a_folder) std::filesystem::create_directories(gw.registry());
        gw.WriteTxt("CONN.txt", c.conn);
        ASSERT_TRUE(gw.PostCode(12));
        expected += GbkToUtf8("Zentor: " + c.line + "\n");
        EXPECT_TRUE(WaitUntil([&] { return gw.stderr_text() == expected; })) << gw.stderr_text();
    }
    // Nothing was stored, so logging stays off: a request is not logged.
    auto t = gw.Connect(2);
    ASSERT_TRUE(gw.ExpectCode(81));
    ASSERT_TRUE(t.Send("DC  0002"));
    ASSERT_TRUE(gw.ExpectCode(1));
    EXPECT_FALSE(std::filesystem::exists(gw.txt() / "LOG"));
}

}  // namespace
}  // namespace zentor::e2e
