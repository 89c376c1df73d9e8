// Program start without a shell, file tests, runtime files, message boxes on stderr and the
// failure rule at an entry point.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "testing/plain/temp_dir.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/base/program.h"
#include "tollmere/base/runtime_file.h"

namespace tollmere {
namespace {

// The scripts below write their output beside it and rename it into place, so the file shows
// up complete or not at all: no guess at how long a busy machine takes to finish writing.
bool wait_for_file(const std::filesystem::path& p) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(p);
}

TEST(Programs, StartWithoutAShell) {
    testing_support::TempDir dir;
    // A shell would expand the variable and run the second command; an argument vector cannot.
    const auto script = dir.write("drawer.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_EQ(run_program({script.string(), "a b", "$HOME;touch " + (dir / "pwned").string()}), 1);
    ASSERT_TRUE(wait_for_file(script.string() + ".out"));
    EXPECT_EQ(testing_support::TempDir::read(script.string() + ".out"), "a b|$HOME;touch " + (dir / "pwned").string() + "|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    EXPECT_EQ(run_program({(dir / "no-such-program").string()}), -1);
    EXPECT_EQ(run_program({}), -1);
    EXPECT_EQ(split_command_line("  prog  \"two words\" x "), (std::vector<std::string>{"prog", "two words", "x"}));
    std::filesystem::remove(script.string() + ".out");
    ASSERT_EQ(run_program(split_command_line("\"" + script.string() + "\" one")), 1);
    ASSERT_TRUE(wait_for_file(script.string() + ".out"));
    EXPECT_EQ(testing_support::TempDir::read(script.string() + ".out"), "one|");
}

TEST(Programs, ChildInheritsNoOpenFile) {
    testing_support::TempDir dir;
    const auto held = dir.write("port", "");
    int fd = ::open(held.c_str(), O_WRONLY);  // no O_CLOEXEC, like a port the library holds
    ASSERT_GE(fd, 0);
    const auto script = dir.write("count.sh", "#!/bin/sh\nls /proc/self/fd > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_EQ(run_program({script.string()}), 1);
    ASSERT_TRUE(wait_for_file(script.string() + ".out"));
    ::close(fd);
    // 0, 1, 2 and the descriptor ls itself opens to read the folder.
    EXPECT_EQ(testing_support::TempDir::read(script.string() + ".out"), "0\n1\n2\n3\n");
}

TEST(Programs, FileExistence) {
    testing_support::TempDir dir;
    dir.write("\xE4\xB8\xAD.txt", "x");  // on disk the name is UTF-8
    EXPECT_TRUE(file_exists(dir.path().string() + "\\中.txt"));  // inside it is GBK, written with "\"
    EXPECT_FALSE(file_exists((dir / "none").string()));
    EXPECT_FALSE(file_exists(dir.path().string()));  // a folder is not a file
    EXPECT_FALSE(file_exists(""));
}

TEST(MessageSink, StderrLineIsUtf8) {
    const std::string text = "\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE5\x87\xBA\xE7\x8E\xB0"
                             "\xE5\xBC\x82\xE5\xB8\xB8:unable to open database file\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(StderrMessageSink().message_box("tollmere", "连接数据库出现异常:unable to open database file"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tollmere: " + text);
    // Without a title the line is the text alone.
    ::testing::internal::CaptureStderr();
    StderrMessageSink().message_box("", "连接数据库出现异常:unable to open database file");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), text);
}

TEST(FailureRule, EntryPointCatchesAndReportsOnce) {
    CapturingMessageSink sink;
    int closed = 0;
    struct Port {
        int& closed;
        ~Port() { ++closed; }
    };
    auto routine = [&]() -> int {
        Port held{closed};
        throw BindFailure("adrawerdll.dll", "openmbdrawer");
    };
    EXPECT_EQ(at_entry_point(sink, "app", routine, -1), -1);
    EXPECT_EQ(closed, 1);  // what the routine opened was closed on the way out
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, "无法在adrawerdll.dll中找到openmbdrawer");
    EXPECT_TRUE(at_entry_point(sink, "app", [] {}));
    EXPECT_FALSE(at_entry_point(sink, "app", [] { throw NullObjectFailure("gvar"); }));
    EXPECT_FALSE(at_entry_point(sink, "app", [] { (void)(Decimal(1) / Decimal()); }));
    EXPECT_EQ(sink.boxes().back().text, "除数为零");
    EXPECT_EQ(at_entry_point(sink, "app", [] { return 7; }, -1), 7);
}

TEST(FailureRule, EveryExceptionEndsOnlyTheRoutine) {
    struct Case {
        void (*routine)();
        const char* text;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "内存不足"},
        {[] { (void)std::string("ab").at(5); }, "程序内部错误:basic_string::at"},
        {[] { (void)std::stol("not a number"); }, "程序内部错误:stol"},
        {[] { throw 42; }, "程序内部错误"},
    };
    for (const Case& c : cases) {
        CapturingMessageSink sink;
        EXPECT_FALSE(at_entry_point(sink, "app", c.routine));
        EXPECT_EQ(at_entry_point(sink, "app", [&] { c.routine(); return 1; }, -1), -1);
        ASSERT_EQ(sink.boxes().size(), 2u);
        EXPECT_EQ(sink.boxes()[0].text.rfind(c.text, 0), 0u) << sink.boxes()[0].text;
        EXPECT_EQ(sink.boxes()[0].title, "app");
    }
}

}  // namespace
}  // namespace tollmere

namespace tollmere {
namespace {

TEST(RuntimeFiles, LineModeLockAndReplace) {
    testing_support::TempDir dir;
    const std::string name = (dir / "cdisplay").string();
    dir.write("cdisplay", "old content");
    {
        RuntimeFile f;
        ASSERT_EQ(f.open(name, FileMode::Line, FileAccess::Write, FileLock::Write, FileWriteMode::Replace), 1);
        EXPECT_EQ(f.write("\xFF\x07"), 4);
        RuntimeFile second;  // a second writer is refused while the first holds the file
        EXPECT_EQ(second.open(name, FileMode::Line, FileAccess::Write, FileLock::Write, FileWriteMode::Replace), -1);
    }  // closed on the way out
    EXPECT_EQ(testing_support::TempDir::read(name), "\xFF\x07\r\n");

    RuntimeFile s;
    ASSERT_EQ(s.open(name, FileMode::Stream, FileAccess::Write, FileLock::Write, FileWriteMode::Append), 1);
    EXPECT_EQ(s.write("ab"), 2);
    s.close();
    EXPECT_EQ(testing_support::TempDir::read(name), "\xFF\x07\r\nab");
    RuntimeFile r;
    EXPECT_EQ(r.open(name, FileMode::Line, FileAccess::Read, FileLock::Shared), 1);
    EXPECT_EQ(RuntimeFile().open((dir / "no" / "such").string(), FileMode::Line, FileAccess::Write), -1);
}

}  // namespace
}  // namespace tollmere
