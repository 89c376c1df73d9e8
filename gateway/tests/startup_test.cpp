// The real Zentor as a process at its start: what stops it (a link folder or lock file it
// cannot use, a setting that is not a number in range), the standard descriptors it is given
// closed, and the temporary files an earlier run left in TXT/.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "gateway/text/gbk.h"
#include "gateway_harness.h"

namespace zentor::e2e {
namespace {

namespace fs = std::filesystem;

std::string Line(const std::string& gbk) { return GbkToUtf8("Zentor: " + gbk + "\n"); }

TEST(GatewayStartup, ALinkFolderOrLockFileItCannotUseStopsItWithItsLine) {
    struct Case {
        const char* what;
        // Prepares the folders and returns the environment the gateway gets.
        std::function<std::vector<std::string>(const fs::path& dir, const fs::path& link)> prepare;
        std::function<std::string(const fs::path& dir, const fs::path& link)> line;
    };
    auto env_link = [](const fs::path& p) { return "ZENTOR_LINK_DIR=" + p.string(); };
    auto folder = [](const fs::path& p) { return "主机链接文件夹" + Utf8ToGbk(p.string()); };
    const Case cases[] = {
        {"under a missing folder", [&](const fs::path& dir, const fs::path&) { return std::vector{env_link(dir / "gone" / "link")}; },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "gone" / "link") + "无法创建：不存在"; }},
        {"missing runtime folder",
         [&](const fs::path& dir, const fs::path&) {
             return std::vector<std::string>{"ZENTOR_LINK_DIR=", "XDG_RUNTIME_DIR=" + (dir / "run").string()};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "run" / "zentor") + "无法创建：不存在"; }},
        {"a plain file",
         [&](const fs::path& dir, const fs::path&) {
             std::ofstream(dir / "plain") << "x";
             return std::vector{env_link(dir / "plain")};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "plain") + "不是文件夹"; }},
        {"a link to a private folder",
         [&](const fs::path& dir, const fs::path& link) {
             fs::create_directory_symlink(link, dir / "alias");
             return std::vector{env_link(dir / "alias")};
         },
         [&](const fs::path& dir, const fs::path&) { return folder(dir / "alias") + "是符号链接"; }},
        {"open to others",
         [&](const fs::path&, const fs::path& link) {
             fs::permissions(link, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
             return std::vector<std::string>{};
         },
         [&](const fs::path&, const fs::path& link) { return folder(link) + "允许其他用户访问（权限0750，应为0700）"; }},
        {"the lock file a folder",
         [&](const fs::path&, const fs::path& link) {
             fs::create_directory(link / "Zentor.lock");
             return std::vector<std::string>{};
         },
         [&](const fs::path&, const fs::path& link) { return "锁文件" + Utf8ToGbk((link / "Zentor.lock").string()) + "无法打开：是文件夹"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GatewayProcess gw;
        const fs::path dir = gw.link_dir().parent_path();
        for (auto& e : c.prepare(dir, gw.link_dir())) gw.AddEnv(e);
        EXPECT_EQ(gw.RunToEnd({std::to_string(GatewayProcess::kHostHandle)}), 1);
        EXPECT_EQ(gw.stderr_text(), Line(c.line(dir, gw.link_dir())));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
    }
}

TEST(GatewayStartup, ALinkFolderOfAnotherUserIsRefused) {
    GatewayProcess gw;
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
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
    ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(fresh / "Zentor.lock"));
}

TEST(GatewayStartup, ASettingThatIsNotANumberInRangeStopsIt) {
    struct Case {
        const char* name;
        std::string value, range;
    };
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
        std::string shown = c.value;
        for (char& ch : shown)
            if (ch == '\n') ch = '?';
        EXPECT_EQ(gw.stderr_text(), Line(std::string("环境变量") + c.name + "的值\"" + shown + "\"不可用，应为" +
                                         c.range + "的整数"));
        EXPECT_FALSE(gw.NextMessage(50)) << "nothing is announced";
    }
}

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
        EXPECT_EQ(fs::file_size(gw.link_dir() / "Zentor.lock"), 0u);
    }
}

TEST(GatewayStartup, TemporaryFilesOfAnEndedRunAreRemovedBeforeItServes) {
    GatewayProcess gw;
    const char* own[] = {".T1.txt.4242.tmp", ".T8.txt.1.tmp", ".C_CONN3.txt.77.tmp", ".DC_CONN.txt.5.tmp",
                         ".CONN.txt.9.tmp", ".join.123.tmp"};
    // A host's own temporary files, and names that only look alike.
    const char* kept[] = {".R1.txt.4242.tmp", ".T1.txt.x1.tmp", ".T9.txt.1.tmp", ".T1.txt.tmp",
                          "T1.txt",           "notes.tmp",      ".T1.txt.12.tmp.bak"};
    for (const char* name : own) gw.WriteTxt(name, R"({"LXM":"DL","PW":"123456"})");
    for (const char* name : kept) gw.WriteTxt(name, "host");
    gw.Start();
    for (const char* name : own) EXPECT_FALSE(fs::exists(gw.txt() / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(gw.txt() / name)) << name;
    EXPECT_EQ(gw.stderr_text(), "");
}

}  // namespace
}  // namespace zentor::e2e
