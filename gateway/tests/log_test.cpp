/*
 * Tests the gateway's logging. MaskPasswords blanks password values in the lines that are logged.
 * DailyLog writes entries to a per-day, per-slot file under LOG, taking its time from an injected
 * clock, and keeps concurrent writers from interleaving. ApplyLogSettings takes the host's Mark
 * and SaveDay, switches the log on or off and writes the two values into a registry-style ini
 * section.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "gateway/files/host_json.h"
#include "gateway/log/daily_log.h"
#include "gateway/log/log_masker.h"
#include "gateway/log/log_settings.h"
#include "testing/plain/temp_dir.h"

namespace zentor {
namespace {

using Lines = std::vector<std::string>;

TEST(LogMasker, MasksPasswordValuesOnly) {
    // Values of PW and CardPW become six asterisks whether quoted or numeric, hold an escaped
    // quote, sit on the following line after the colon, or are GBK bytes whose trail byte reads as
    // a backslash; the same words used as values are left as they are.
    const std::pair<Lines, Lines> cases[] = {
        {{"{\"LXM\":\"DL  \",", "\"PW\":\"pass1234\"}"}, {"{\"LXM\":\"DL  \",", "\"PW\":\"******\"}"}},
        {{"\"CardPW\":\"a\\\"b\",", "\"CardNum\":\"123\","}, {"\"CardPW\":\"******\",", "\"CardNum\":\"123\","}},
        {{"{\"USER\":\"PW\",\"X\":\"CardPW\"}"}, {"{\"USER\":\"PW\",\"X\":\"CardPW\"}"}},  // values, not keys
        {{"{\"PW\" :", "  \"secret\"}"}, {"{\"PW\" :", "  \"******\"}"}},               // value on the next line
        {{"{\"PW\":12345,\"A\":1}"}, {"{\"PW\":******,\"A\":1}"}},
        {{"{\"PW\":\"\x81\x5C\"}"}, {"{\"PW\":\"******\"}"}},
        {{}, {}},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MaskPasswords(in), out) << in.size();
}

// Builds a local time point, so the file name and header tested below follow the local calendar.
std::chrono::system_clock::time_point At(int y, int mo, int d, int h, int mi, int s, int ms) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime decide whether daylight saving applies, so the wall-clock hour given is the
    // one kept.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

TEST(DailyLog, EntriesForRequestAndReply) {
    testing_support::TempDir dir;
    // A fixed clock makes both the file name and the entry headers predictable.
    DailyLog log(dir.path(), [] { return At(2024, 5, 17, 9, 30, 0, 123); });
    ASSERT_TRUE(log.Write({"{\"LXM\":\"DL  \",", "\"PW\":\"pass\"}"}, DailyLog::kRequest, 3));
    ASSERT_TRUE(log.Write({"{\"LXM\":\"DL\"}"}, DailyLog::kReply, 3));
    // The name is the date followed by the slot, so 2024-05-17 and slot 3 give 2024-05-173.TXT.
    // Each entry starts with a millisecond time and 【T3】 or 【R3】, and its lines end in CRLF with
    // the PW value masked. Only the reply adds a row of asterisks and a blank line.
    EXPECT_EQ(testing_support::TempDir::read(dir / "LOG/2024-05-173.TXT"),
              "09:30:00:123【T3】\r\n{\"LXM\":\"DL  \",\r\n\"PW\":\"******\"}\r\n"
              "09:30:00:123【R3】\r\n{\"LXM\":\"DL\"}\r\n****************************\r\n\r\n");
}

TEST(DailyLog, ConcurrentWritersNeverInterleave) {
    testing_support::TempDir dir;
    DailyLog log(dir.path());
    std::vector<std::thread> threads;
    // 4 threads times 50 writes should leave 200 entries, each with its two lines side by side.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) log.Write({"line-a", "line-b"}, DailyLog::kRequest, 1);
        });
    for (auto& t : threads) t.join();
    const std::string all = testing_support::TempDir::read(log.FileFor(std::chrono::system_clock::now(), 1));
    size_t entries = 0;
    // Searching again from p + 1 counts each adjacent pair once; a pair split by another thread's
    // lines would not be found.
    for (size_t p = all.find("line-a\r\nline-b\r\n"); p != std::string::npos; p = all.find("line-a\r\nline-b\r\n", p + 1))
        ++entries;
    EXPECT_EQ(entries, 200u);
}

TEST(DailyLog, MissingTxtFolderLosesTheEntry) {
    testing_support::TempDir dir;
    // The log's root folder dir/TXT does not exist, and Write reports the lost entry with false.
    DailyLog log(dir / "TXT");
    EXPECT_FALSE(log.Write({"x"}, DailyLog::kRequest, 1));
}

// applied is ApplyLogSettings' result and logging is enabled() afterwards. registry is an empty
// string where the cases expect no content.
struct SettingsCase {
    const char* json;
    bool applied;
    bool logging;
    const char* registry;  // expected file content
};

TEST(LogSettings, Table) {
    // Mark and SaveDay may be texts or numbers. A Mark that is not digits, or that carries line
    // breaks, writes nothing. A missing SaveDay also writes nothing. A bad SaveDay is found only
    // after save_log was written, so logging follows Mark and the result is still false.
    const SettingsCase cases[] = {
        {R"({"Mark":"1","SaveDay":"7"})", true, true,
         "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=1\r\nsave_duration=7\r\n"},
        {R"({"Mark":1,"SaveDay":7})", true, true,
         "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=1\r\nsave_duration=7\r\n"},
        {R"({"Mark":"abc","SaveDay":"7"})", false, false, ""},
        {R"({"Mark":"$1","SaveDay":"7"})", false, false, ""},
        {R"({"Mark":"0\r\n[Other]\r\nsave_log=1","SaveDay":"7"})", false, false, ""},
        {R"({"Mark":"1","SaveDay":"7\nx=1"})", false, true,
         "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=1\r\n"},
        {R"({"Mark":"0","SaveDay":"x"})", false, false,
         "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=0\r\n"},
        {R"({"Mark":"1"})", false, false, ""},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        DailyLog log(dir.path());
        // The cfg folder does not exist yet; the cases that write show ApplyLogSettings creates
        // it.
        const auto reg = dir / "cfg" / "registry.ini";
        EXPECT_EQ(ApplyLogSettings(*HostJson::Parse(c.json), reg, log), c.applied) << c.json;
        EXPECT_EQ(log.enabled(), c.logging) << c.json;
        EXPECT_EQ(testing_support::TempDir::read(reg), c.registry) << c.json;
    }
}

// A second call replaces save_log and save_duration in the gateway's section and keeps the [Other]
// section written before it.
TEST(LogSettings, LaterSettingsReplaceValuesAndKeepOtherSections) {
    testing_support::TempDir dir;
    const auto reg = dir.write("registry.ini", "[Other]\r\nx=1\r\n");
    DailyLog log(dir.path());
    ASSERT_TRUE(ApplyLogSettings(*HostJson::Parse(R"({"Mark":"1","SaveDay":"7"})"), reg, log));
    ASSERT_TRUE(ApplyLogSettings(*HostJson::Parse(R"({"Mark":"0","SaveDay":"3"})"), reg, log));
    EXPECT_FALSE(log.enabled());
    EXPECT_EQ(testing_support::TempDir::read(reg),
              "[Other]\r\nx=1\r\n[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]\r\nsave_log=0\r\nsave_duration=3\r\n");
}

}  // namespace
}  // namespace zentor
