// The real Zentor as a process at its start: what stops it (a link folder or lock file it
// cannot use, a setting that is not a number in range, another gateway on its exchange folder),
// the standard descriptors it is given closed, and what an earlier run left behind (temporary
// files in TXT/, window sockets in the link folder).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "gateway/text/gbk.h"
#include "gateway_harness.h"
#include "testing/plain/host_window.h"
#include "testing/plain/loopback.h"

namespace zentor::e2e {
namespace {

namespace fs = std::filesystem;

// Builds the exact stderr text expected from the gateway: the prefix, the message and a newline,
// converted from GBK to UTF-8 as one string. Callers pass paths through Utf8ToGbk first, so the
// whole argument is GBK before the conversion.
std::string Line(const std::string& gbk) { return GbkToUtf8("Zentor: " + gbk + "\n"); }

// Each case breaks the setup in one way. The gateway must exit with 1, write only its one line,
// and announce nothing to the host.
TEST(GatewayStartup, ALinkFolderOrLockFileItCannotUseStopsItWithItsLine) {
    // prepare may change the folders and returns extra environment entries. line builds the
    // expected message from the same two paths, so both work on that case's scratch folder and
    // link folder.
    struct Case {
        const char* what;
        // Prepares the folders and returns the environment the gateway gets.
        std::function<std::vector<std::string>(const fs::path& dir, const fs::path& link)> prepare;
        std::function<std::string(const fs::path& dir, const fs::path& link)> line;
    };
    // Points the gateway at a link folder other than the harness's own.
    auto env_link = [](const fs::path& p) { return "ZENTOR_LINK_DIR=" + p.string(); };
    // Start of the expected message naming the link folder; the path goes through Utf8ToGbk so
    // that Line can convert the whole message at once.
    auto folder = [](const fs::path& p) { return "主机链接文件夹" + Utf8ToGbk(p.string()); };
    const Case cases[] = {
        {"under a missing folder", [&](const fs::path& dir, const fs::path&) { return std::vector{env_link(dir / "gone" / "link")}; },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "gone" / "link") + "无法创建：不存在"; }},
        {"missing runtime folder",
         [&](const fs::path& dir, const fs::path&) {
             // An empty ZENTOR_LINK_DIR leaves the choice to XDG_RUNTIME_DIR, under which the
             // gateway wants a zentor folder. dir/run is never made, so that folder cannot be
             // created.
             return std::vector<std::string>{"ZENTOR_LINK_DIR=", "XDG_RUNTIME_DIR=" + (dir / "run").string()};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "run" / "zentor") + "无法创建：不存在"; }},
        {"a plain file",
         [&](const fs::path& dir, const fs::path&) {
             // A regular file stands where the link folder should be.
             std::ofstream(dir / "plain") << "x";
             return std::vector{env_link(dir / "plain")};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "plain") + "不是文件夹"; }},
        {"a link to a private folder",
         [&](const fs::path& dir, const fs::path& link) {
             // The target is the harness's own link folder, which passes every check on its own,
             // so the refusal comes only from the path being a symbolic link.
             fs::create_directory_symlink(link, dir / "alias");
             return std::vector{env_link(dir / "alias")};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "alias") + "是符号链接"; }},
        {"open to others",
         [&](const fs::path&, const fs::path& link) {
             // The harness folder starts as 0700; adding group read and execute turns it into the
             // 0750 that the expected line quotes.
             fs::permissions(link, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
             return std::vector<std::string>{};
         },
         [&](const fs::path&, const fs::path& link) { return folder(link) + "允许其他用户访问（权限0750，应为0700）"; }},
        {"the lock file a folder",
         [&](const fs::path&, const fs::path& link) {
             // The folder itself is acceptable here, so the failure comes only when the lock file
             // is opened.
             fs::create_directory(link / "Zentor.lock");
             return std::vector<std::string>{};
         },
         [&](const fs::path&, const fs::path& link) { return "锁文件" + Utf8ToGbk((link / "Zentor.lock").string()) + "无法打开：是文件夹"; }},
    };
    // A fresh GatewayProcess per case keeps one case's changes away from the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayProcess gw;
        // The parent of the link folder is scratch space where the cases make their files.
        const fs::path dir = gw.link_dir().parent_path();
        for (auto& e : c.prepare(dir, gw.link_dir())) gw.AddEnv(e);
        // The host handle is the only argument, so nothing besides the prepared fault stops the
        // run.
        EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 1);
        EXPECT_EQ(gw.stderr_text(), Line(c.line(dir, gw.link_dir())));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
    }
}

TEST(GatewayStartup, ALinkFolderOfAnotherUserIsRefused) {
    GatewayProcess gw;
    // Giving a folder to another owner needs root, so other users skip.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    // The expected line quotes the same owner id that chown sets here.
    ASSERT_EQ(chown(gw.link_dir().c_str(), 65534, 65534), 0);
    EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 1);
    EXPECT_EQ(gw.stderr_text(),
              Line("主机链接文件夹" + Utf8ToGbk(gw.link_dir().string()) + "属于另一个用户（65534）"));
}

TEST(GatewayStartup, AMissingLinkFolderIsMadePrivate) {
    GatewayProcess gw;
    const fs::path fresh = gw.link_dir().parent_path() / "fresh";
    gw.AddEnv("ZENTOR_LINK_DIR=" + fresh.string());
    EXPECT_EQ(gw.RunToEnd({}), 1);  // no parameter: after the lock
    EXPECT_EQ(gw.stderr_text(), Line("没有参数"));
    struct stat st {};
    // lstat rather than stat, so a symbolic link in place of the folder would fail S_ISDIR.
    ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so any of them, or any group or
    // other bit, fails the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // The lock file inside shows the gateway took its lock in the folder it had just created.
    EXPECT_TRUE(fs::is_regular_file(fresh / "Zentor.lock"));
}

// Each value breaks the number rule in one way: a space or sign around the digits, a value past
// either end of the range, letters, an embedded newline, or a fraction. A bad setting ends the run
// with 2, while the folder faults end it with 1.
TEST(GatewayStartup, ASettingThatIsNotANumberInRangeStopsIt) {
    struct Case {
        const char* name;
        std::string value, range;
    };
    // Range texts as the message quotes them: ports from 1 to 65535, both delays from 0 to
    // 3600000.
    const std::string port = "1至65535", delay = "0至3600000";
    const Case cases[] = {
        {"ZENTOR_PORT", "2001 ", port},  {"ZENTOR_PORT", " 2001", port},    {"ZENTOR_PORT", "+2001", port},
        {"ZENTOR_PORT", "70000", port},  {"ZENTOR_PORT", "0", port},        {"ZENTOR_PORT", "-1", port},
        {"ZENTOR_PORT", "abc", port},    {"ZENTOR_PORT", "20\n01", port},   {"ZENTOR_PACKET_DELAY_MS", "abc", delay},
        {"ZENTOR_PACKET_DELAY_MS", "-5", delay}, {"ZENTOR_ERASE_DELAY_MS", "1.5", delay},
        {"ZENTOR_ERASE_DELAY_MS", "3600001", delay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        GatewayProcess gw;
        gw.AddEnv(std::string(c.name) + "=" + c.value);
        EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 2);
        // A newline in the value appears as '?' in the message, so "20\n01" is quoted as "20?01"
        // and the output stays one line.
        std::string shown = c.value;
        for (char& ch : shown)
            if (ch == '\n') ch = '?';
        EXPECT_EQ(gw.stderr_text(), Line(std::string("环境变量") + c.name + "的值\"" + shown + "\"不可用，应为" +
                                         c.range + "的整数"));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
    }
}

// Where TXT/ belongs is said in the line: beside the program file, the one a link to it
// resolves to. A port already taken says so.
TEST(GatewayStartup, AMissingExchangeFolderOrATakenPortSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(GatewayProcess& gw, const fs::path& dir)> prepare;
        std::function<std::string(const fs::path& dir)> line;
    };
    // Socket that holds the port in the last case. prepare opens it, line reads its port back, and
    // the loop closes it after each case so later cases and tests find the port free.
    int holder = -1;
    const Case cases[] = {
        {"no TXT", [](GatewayProcess&, const fs::path& dir) { fs::remove(dir / "TXT"); },
         [](const fs::path& dir) {
             // The message names both the missing folder and the program file it should sit
             // beside.
             return "交换文件夹" + Utf8ToGbk((dir / "TXT").string()) + "不存在：它应在程序文件" +
                    Utf8ToGbk((dir / "Zentor").string()) + "旁边";
         }},
        {"started through a link, no TXT beside the program file",
         [](GatewayProcess&, const fs::path& dir) {
             // The program moves into real/ and a symbolic link takes its old place. dir/TXT still
             // exists, so the expected line proves the gateway looks beside the resolved file,
             // real/Zentor, and finds no TXT there.
             fs::create_directory(dir / "real");
             fs::rename(dir / "Zentor", dir / "real" / "Zentor");
             fs::create_symlink(dir / "real" / "Zentor", dir / "Zentor");
         },
         [](const fs::path& dir) {
             return "交换文件夹" + Utf8ToGbk((dir / "real" / "TXT").string()) + "不存在：它应在程序文件" +
                    Utf8ToGbk((dir / "real" / "Zentor").string()) + "旁边";
         }},
        {"TXT a plain file",
         [](GatewayProcess&, const fs::path& dir) {
             // TXT is replaced by a regular file of the same name.
             fs::remove(dir / "TXT");
             std::ofstream(dir / "TXT") << "x";
         },
         [](const fs::path& dir) { return "交换文件夹" + Utf8ToGbk((dir / "TXT").string()) + "不是文件夹"; }},
        {"the port taken",
         [&holder](GatewayProcess& gw, const fs::path&) {
             uint16_t port = 0;
             // port goes in as 0 and comes back as the port the socket was bound to; the gateway
             // is then told to use that same port.
             holder = testing_support::listen_on_loopback(4, port);
             ASSERT_GE(holder, 0);
             gw.AddEnv("ZENTOR_PORT=" + std::to_string(port));
         },
         [&holder](const fs::path&) {
             sockaddr_in a{};
             socklen_t len = sizeof a;
             // The port is read back from the socket itself, because prepare's local value is gone
             // by now; ntohs turns it from network order.
             getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
             return "端口" + std::to_string(ntohs(a.sin_port)) + "无法打开：已被其他程序占用";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayProcess gw;
        // txt() lies in the folder that also holds the program file Zentor, as the expected lines
        // show.
        const fs::path dir = gw.txt().parent_path();
        c.prepare(gw, dir);
        EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 1);
        EXPECT_EQ(gw.stderr_text(), Line(c.line(dir)));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
        // Closing and resetting to -1 here means only a case that opened a socket closes one.
        if (holder >= 0) close(holder);
        holder = -1;
    }
}

// Runs once with all three standard descriptors closed and once with only stderr closed. Each must
// be reopened on /dev/null; otherwise the next file the gateway opens could take that lowest free
// number and receive what is written to it.
TEST(GatewayStartup, ClosedStandardDescriptorsAreHeldByDevNull) {
    for (const std::vector<int>& closed : {std::vector<int>{0, 1, 2}, std::vector<int>{2}}) {
        SCOPED_TRACE(closed.size());
        GatewayProcess gw;
        gw.CloseAtStart(closed);
        gw.Start();
        for (int fd : closed)
            EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(gw.pid()) + "/fd/" + std::to_string(fd)), "/dev/null")
                << "descriptor " << fd;
        // Its lines go nowhere now: not into the lock file, not to the host.
        gw.WriteTxt("CONN.txt", R"({"IPAddr":"127.0.0.9"})");
        ASSERT_TRUE(gw.PostCode(11));  // an address without a slot: one line
        auto t = gw.Connect(2);
        ASSERT_TRUE(gw.ExpectCode(81));
        // An empty lock file shows that the line provoked by code 11 did not land in it, as it
        // would if the lock file held descriptor 2.
        EXPECT_EQ(fs::file_size(gw.link_dir() / "Zentor.lock"), 0u);
    }
}

// Swept names follow one pattern: a dot, a name the gateway writes, a dot, a number, and .tmp.
// Each kept name breaks that pattern in one place: another stem (R1), a non-numeric field, T9
// where T8 is swept, no number, no leading dot, or a trailing .bak.
TEST(GatewayStartup, TemporaryFilesOfAnEndedRunAreRemovedBeforeItServes) {
    GatewayProcess gw;
    const char* own[] = {".T1.txt.4242.tmp", ".T8.txt.1.tmp", ".C_CONN3.txt.77.tmp", ".DC_CONN.txt.5.tmp",
                         ".CONN.txt.9.tmp", ".join.123.tmp"};
    // A host's own temporary files, and names that only look alike.
    const char* kept[] = {".R1.txt.4242.tmp", ".T1.txt.x1.tmp", ".T9.txt.1.tmp", ".T1.txt.tmp",
                          "T1.txt",           "notes.tmp",      ".T1.txt.12.tmp.bak"};
    for (const char* name : own) gw.WriteTxt(name, R"({"LXM":"DL","PW":"123456"})");
    for (const char* name : kept) gw.WriteTxt(name, "host");
    // The sweep must already be done when Start returns, since the checks follow at once.
    gw.Start();
    for (const char* name : own) EXPECT_FALSE(fs::exists(gw.txt() / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(gw.txt() / name)) << name;
    // The sweep writes nothing to stderr.
    EXPECT_EQ(gw.stderr_text(), "");
}

// Each case starts a serving gateway, then runs a second one with its own link folder, so the lock
// does not stop it. The second must exit with 1 before it sweeps temporary files or rewrites
// notices. In the same-port case the expected line is still the exchange-folder one, so that check
// comes before the port is opened.
TEST(GatewayStartup, ASecondGatewayOnTheSameExchangeFolderIsRefusedBeforeItTouchesIt) {
    // Another link folder, by either variable, and the same port or another one.
    struct Case {
        const char* what;
        bool by_runtime_dir, same_port;
    };
    const Case cases[] = {{"another ZENTOR_LINK_DIR, the same port", false, true},
                          {"another XDG_RUNTIME_DIR, another port", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayProcess gw;
        gw.Start();
        auto t = gw.Connect(2);
        ASSERT_TRUE(gw.ExpectCode(81));
        // What a write of the first gateway has in flight, and a file it wrote.
        const std::string in_flight = ".T1.txt." + std::to_string(gw.pid()) + ".tmp";
        gw.WriteTxt(in_flight, R"({"LXM":"DL","PW":"123456"})");
        // C_CONN1.txt as the first gateway wrote it; it is compared again after the second run.
        const std::string notice = ReadFile(gw.txt() / "C_CONN1.txt");

        const fs::path other = gw.link_dir().parent_path() / "other";
        fs::create_directory(other);
        // Mode 0700, so the new link folder passes the link-folder checks.
        fs::permissions(other, fs::perms::owner_all, fs::perm_options::replace);
        if (c.by_runtime_dir) {
            // Empty, so that XDG_RUNTIME_DIR decides the link folder.
            gw.AddEnv("ZENTOR_LINK_DIR=");
            gw.AddEnv("XDG_RUNTIME_DIR=" + other.string());
        } else {
            gw.AddEnv("ZENTOR_LINK_DIR=" + other.string());
        }
        // A free port, so a taken port cannot be the reason the second gateway stops.
        if (!c.same_port) gw.AddEnv("ZENTOR_PORT=" + std::to_string(testing_support::free_loopback_port()));
        EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 1);
        EXPECT_EQ(gw.stderr_text(), Line("交换文件夹" + Utf8ToGbk(gw.txt().string()) + "已由另一个网关使用"));

        EXPECT_TRUE(fs::exists(gw.txt() / in_flight));
        EXPECT_EQ(ReadFile(gw.txt() / "C_CONN1.txt"), notice);
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
        // The first one goes on serving.
        ASSERT_TRUE(t.Send("LINK"));
        EXPECT_TRUE(AwaitPayload(t, "LINK"));
    }
}

// A gateway killed with SIGKILL cannot remove its window socket. The next start must remove it,
// while keeping windows that still have a listener, host windows, and files that are not sockets.
TEST(GatewayStartup, WindowsOfKilledGatewaysAreSweptAndLiveOnesKept) {
    GatewayProcess gw;
    gw.Start();
    // Path of the first gateway's window, taken before the kill.
    const fs::path killed = WindowPath(gw.link_dir(), gw.gateway_handle());
    kill(gw.pid(), SIGKILL);
    // Waits for the process to end, so the check sees what it left.
    ASSERT_TRUE(gw.Wait(10000));
    ASSERT_TRUE(fs::exists(killed)) << "a killed gateway leaves its window";
    // A window of a gateway's handle that somebody still listens on, and names that are no
    // gateway's window: a host's (below the gateway handles) and a plain file.
    const fs::path live = WindowPath(gw.link_dir(), kFirstGatewayHandle + 1);
    // This window keeps its listener open until the end, so it is alive during the second start.
    const int live_fd = testing_support::open_window(live);
    ASSERT_GE(live_fd, 0);
    const fs::path host_window = WindowPath(gw.link_dir(), 77);
    // Opened and closed at once, leaving a socket nobody listens on; it is kept anyway because
    // handle 77 belongs to a host.
    close(testing_support::open_window(host_window));
    // Named like a gateway window, but it is a regular file.
    const fs::path plain = WindowPath(gw.link_dir(), kFirstGatewayHandle + 2);
    std::ofstream(plain) << "x";

    gw.Start();
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(testing_support::post_to_window(-1, live, WM_HOSTLINK, 1)) << "still reachable";
    EXPECT_TRUE(fs::exists(host_window));
    EXPECT_TRUE(fs::exists(plain));
    // The new run's own window is in place.
    EXPECT_TRUE(fs::exists(WindowPath(gw.link_dir(), gw.gateway_handle())));
    close(live_fd);
}

}  // namespace
}  // namespace zentor::e2e
