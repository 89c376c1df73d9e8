// The tollmere executable started as a process: its own folder as the current directory, its
// own registry file, database and INI file, and a print scheduler that is either private to
// the test or absent, or one that stops answering mid-way.
#include <signal.h>
#include <sys/inotify.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/cups_scheduler.h"
#include "testing/password_scheduler.h"
#include "testing/pdf_reader.h"
#include "testing/plain/monotonic_clock.h"
#include "testing/plain/temp_dir.h"
#include "testing/scheduler_proxy.h"
#include "testing/silent_listener.h"
#include "testing/sqlite_file.h"
#include "tollmere/app/tests/front_desk.h"
#include "tollmere/app/tests/tollmere_run.h"
#include "tollmere/base/charset.h"
#include "tollmere/printing/cups_client.h"

namespace {

using namespace tollmere_run;

using testing_support::TempDir;
namespace fs = std::filesystem;

// Console texts are UTF-8; this source compiles its literals to GBK, so convert them back.
std::string u8(const std::string& gbk) { return tollmere::gbk_to_utf8(gbk); }

const char* const kPassword = "s3cret-Pa55";

// A demo restaurant at one front desk: the database, a registry profile that names it, and the
// INI file.
struct Installation : FrontDesk {
    fs::path db = dir / "restaurant.db";

    Installation()
        : FrontDesk("[pos]\r\nprintertype=EPSON TM-U210\r\nprinter=LPT1\r\ntitle=欢迎光临\r\n"
                    "prt_len=40\r\nprint_time_row=0\r\n") {
        sqlite3* handle = nullptr;
        sqlite3_open(db.c_str(), &handle);
        for (const char* file : {"db/schema.sql", "db/demo.sql"}) {
            const std::string sql = TempDir::read(fs::path(TEST_SOURCE_DIR) / file);
            EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << file;
        }
        sqlite3_close(handle);
        write_profile("DBMS=SQLite\nDatabase=" + db.string() + "\nLogId=cashier\nLogPass=" + kPassword + "\n");
    }
    std::string com1() const { return printer(1); }
    std::string peek(const std::string& sql) const { return testing_support::sqlite_cells(db, sql); }
};

// The lines the run wrote about itself ("tollmere: ..."), each ended by a line feed; what the
// sanitizers add at the end is left out.
std::string own_lines(const std::string& err) {
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(at, 10, "tollmere: ") == 0) kept += err.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The lines a printout holds, each ended by a line feed.
bool holds(const std::string& bytes, const std::string& line) { return bytes.find(line + "\n") != std::string::npos; }

TEST(TollmereProcess, WithoutProfileReportsConnectionFailureAndExits) {
    Installation inst;
    auto env = inst.env();
    env["TOLLMERE_REGISTRY"] = (inst.dir / "missing-registry.ini").string();
    const ProcessRun run = run_tollmere(inst.run_dir, env);
    EXPECT_NE(run.status, 0);
    const std::string prefix = u8("连接数据库出现异常:");
    const auto at = run.err.find(prefix);
    ASSERT_EQ(at, 0u) << run.err;  // the box has no title: its text alone
    const std::string error_text = run.err.substr(at + prefix.size());
    EXPECT_NE(error_text.find_first_not_of(" \n"), std::string::npos) << "no database error text";
    EXPECT_EQ(run.out, "");  // no window
}

// An empty DBMS means the embedded engine, said once on stderr where an operator looks; a DBMS
// the library has no engine for stops the run with its name.
TEST(TollmereProcess, AnEmptyDbmsIsSqliteAndAnUnknownOneIsRefused) {
    Installation inst;
    inst.write_profile("DBMS=\nDatabase=" + inst.db.string() + "\n");
    const ProcessRun empty = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(without_scheduler_line(empty.err),
              "tollmere: " + inst.registry.string() + u8("未指定DBMS,使用内嵌数据库SQLite") + "\n");
    EXPECT_TRUE(holds(inst.com1(), std::string(15, ' ') + "预打结账单(1)")) << u8(inst.com1());

    inst.write_profile("DBMS=Oracle\nDatabase=" + inst.db.string() + "\n");
    const ProcessRun unknown = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(without_scheduler_line(unknown.err).rfind(u8("连接数据库出现异常:不支持数据库类型DBMS=Oracle,可用SQLite或PostgreSQL"), 0), 0u)
        << unknown.err;
    EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'"), "1|");
}

TEST(TollmereProcess, MissingDatabaseFileFailsWithoutShowingThePassword) {
    Installation inst;
    inst.write_profile("DBMS=SQLite\nDatabase=" + (inst.dir / "gone.db").string() + "\nLogId=cashier\nLogPass=" +
                       kPassword + "\n");
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(u8("连接数据库出现异常:")), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(inst.dir / "gone.db"));  // opened without create
}

// A start-up file that was named but cannot be read stops the run before anything else, with
// its path and the reason: no default stands in for it, so no slip reaches a device of this
// machine.
TEST(TollmereProcess, ANamedStartUpFileThatCannotBeReadStopsTheRun) {
    struct Case {
        const char* name;
        std::function<void(Installation&, std::map<std::string, std::string>&)> spoil;
        std::string expected;  // the line on stderr, with {dir} for the installation's folder
    };
    const Case cases[] = {
        {"missing device map",
         [](Installation& inst, auto& env) { env["TOLLMERE_DEVICES"] = (inst.dir / "gone.ini").string(); },
         "设备映射文件 {dir}/gone.ini 无法读取: No such file or directory\n"},
        {"device map that is a folder",
         [](Installation& inst, auto& env) {
             fs::create_directories(inst.dir / "devices.d");
             env["TOLLMERE_DEVICES"] = (inst.dir / "devices.d").string();
         },
         "设备映射文件 {dir}/devices.d 无法读取: Is a directory\n"},
        {"settings file that is a folder",
         [](Installation& inst, auto&) {
             fs::remove(inst.run_dir / "Ormbelv4.ini");
             fs::create_directories(inst.run_dir / "Ormbelv4.ini");
         },
         "设置文件 {dir}/run/Ormbelv4.ini 无法读取: Is a directory\n"},
        {"device map without its section",
         [](Installation& inst, auto&) { inst.dir.write("devices.ini", "COM1=" + (inst.dir / "com1.prn").string() + "\n"); },
         "设备映射文件 {dir}/devices.ini 没有[ports]节\n"},
        // A folder is no file that others could read: the reason alone, no warning before it.
        {"registry file that is a folder",
         [](Installation& inst, auto& env) {
             fs::create_directories(inst.dir / "registry.d");
             env["TOLLMERE_REGISTRY"] = (inst.dir / "registry.d").string();
         },
         "连接数据库出现异常:注册表文件 {dir}/registry.d 无法读取: Is a directory\n"},
        {"registry file without the profile's section",
         [](Installation& inst, auto&) { inst.dir.write("registry.ini", "DBMS=SQLite\n"); },
         "连接数据库出现异常:注册表文件 {dir}/registry.ini 没有[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]节\n"},
    };
    for (const Case& c : cases) {
        Installation inst;
        auto env = inst.env();
        c.spoil(inst, env);
        std::string expected = u8(c.expected);
        expected.replace(expected.find("{dir}"), 5, inst.dir.path().string());
        const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,1"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, expected) << c.name;
        EXPECT_EQ(inst.com1(), "") << c.name;
        EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'"), "0|") << c.name;
    }
}

// What a site writes into its device map and settings file is read by one set of rules: a
// byte-order mark, quotes, comments; of a key written twice the last line counts, and a section
// written again goes on, each said in one line naming the line that counts; keys before the
// first section are said and not read; a number past its range is said and replaced, never
// wrapped, and one below 0 is no pause. Each pre-bill goes to COM1's file, its dash line as wide
// as the settings say.
TEST(TollmereProcess, SiteFilesAreReadByOneSetOfRules) {
    const std::string quick = "[pos]\r\nprt_len=32\r\nprint_time_row=0\r\n";
    const struct {
        const char* name;
        std::string devices;   // {com1} the file of COM1, {dir} the installation's folder
        std::string settings;
        std::string err;
    } cases[] = {
        {"device map with a byte-order mark", "\xEF\xBB\xBF[ports]\r\nCOM1={com1}\r\n", quick, ""},
        {"device map value in quotes", "[ports]\nCOM1=\"{com1}\"\n", quick, ""},
        // A site that appends a line to move a port gets the device it wrote last.
        {"last of duplicate keys", "[ports]\nCOM1={dir}/elsewhere.prn\ncom1={com1}\n", quick,
         "tollmere: 警告: 设备映射文件 {dir}/devices.ini [ports] COM1写了2次(第2,3行),以最后的第3行为准\n"},
        {"section written again", "[ports]\nCOM1={dir}/elsewhere.prn\n{off}[PORTS]\nCOM1={com1}\n", quick,
         "tollmere: 警告: 设备映射文件 {dir}/devices.ini [ports] COM1写了2次(第2,15行),以最后的第15行为准\n"},
        {"settings key written twice", "[ports]\nCOM1={com1}\n", "[pos]\r\nprt_len=20\r\nprint_time_row=0\r\nprt_len=32\r\n",
         "tollmere: 警告: 设置文件 {dir}/run/Ormbelv4.ini [pos] prt_len写了2次(第2,4行),以最后的第4行为准\n"},
        {"device map keys before the section", "COM1={dir}/elsewhere.prn\n[ports]\nCOM1={com1}\n", quick,
         "tollmere: 警告: 设备映射文件 {dir}/devices.ini 第1行在任何节之前,不读取\n"},
        {"settings with a byte-order mark", "[ports]\nCOM1={com1}\n", "\xEF\xBB\xBF" + quick, ""},
        {"settings keys before the section", "[ports]\nCOM1={com1}\n", "prt_len=20\r\n" + quick,
         "tollmere: 警告: 设置文件 {dir}/run/Ormbelv4.ini 第1行在任何节之前,不读取\n"},
        {"comments", "# COM1={dir}/elsewhere.prn\n[ports]\n;COM1={dir}/elsewhere.prn\nCOM1={com1}\n",
         "#prt_len=20\r\n" + quick, ""},
        {"print_time past 32 bits", "[ports]\nCOM1={com1}\n", quick + "print_time=4294967297\r\n",
         "tollmere: 警告: Ormbelv4.ini [pos] print_time=4294967297超出范围,改用8毫秒\n"},
        {"print_time_row below 0", "[ports]\nCOM1={com1}\n", "[pos]\r\nprt_len=32\r\nprint_time_row=-1\r\n", ""},
        {"print_time_row below 0 past money's range", "[ports]\nCOM1={com1}\n",
         "[pos]\r\nprt_len=32\r\nprint_time_row=-100000000000000\r\n", ""},
        {"print_time_row not a number", "[ports]\nCOM1={com1}\n", "[pos]\r\nprt_len=32\r\nprint_time_row=abc\r\n",
         "tollmere: 警告: Ormbelv4.ini [pos] print_time_row=abc超出范围,改用1(0.1秒)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation inst;
        auto fill = [&](std::string text) {
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{com1}", (inst.dir / "com1.prn").string()},
                                              {"{dir}", inst.dir.path().string()}})
                for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
            return text;
        };
        // The other ports stay off, so that nothing reaches a device of this machine.
        std::string off;
        for (const char* port : {"COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "LPT1", "LPT2", "LPT3", "LPT4"})
            off += std::string(port) + "=\n";
        std::string devices = fill(c.devices);
        if (const std::size_t at = devices.find("{off}"); at != std::string::npos) devices.replace(at, 5, off);
        else devices += off;
        inst.dir.write("devices.ini", devices);
        inst.dir.write("run/Ormbelv4.ini", c.settings);
        const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(without_scheduler_line(run.err), u8(fill(c.err)));
        EXPECT_NE(inst.com1().find("\n" + std::string(32, '-') + "\n"), std::string::npos) << u8(inst.com1());
    }
}

// The bytes a Windows editor saves as "Unicode": UTF-16, little-endian, after its mark.
std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
}

// A settings file saved in another encoding or with other line ends than GBK text with CR LF is
// read as well as it can be, and said in one line: the pre-bill is as wide as it says, with its
// footer whole.
TEST(TollmereProcess, ASettingsFileInAnotherEncodingIsReadAndSaid) {
    const std::string footer = "谢谢惠顾";  // GBK, as this source's literals are
    const struct {
        const char* what;
        std::string bytes;
        const char* said;  // after the file's path
    } cases[] = {
        {"UTF-16 with its mark", utf16le(u"[pos]\r\nprt_len=32\r\nprint_time_row=0\r\nfooter=\u8C22\u8C22\u60E0\u987E\r\n"),
         "是UTF-16编码,已转换后读取"},
        {"UTF-8 without a mark", "[pos]\r\nprt_len=32\r\nprint_time_row=0\r\nfooter=" + u8(footer) + "\r\n",
         "是UTF-8编码而不是GBK,已按UTF-8读取"},
        {"a CR alone", "[pos]\rprt_len=32\rprint_time_row=0\rfooter=" + footer + "\r", "的行以单独的CR结尾,已按行读取"},
        {"CR CR LF", "[pos]\r\r\nprt_len=32\r\r\nprint_time_row=0\r\r\nfooter=" + footer + "\r\r\n",
         "的行以CR CR LF结尾,多余的CR已去掉"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        inst.dir.write("run/Ormbelv4.ini", c.bytes);
        const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(without_scheduler_line(run.err),
                  u8("tollmere: 警告: 设置文件 " + (inst.run_dir / "Ormbelv4.ini").string() + " " + c.said) + "\n");
        EXPECT_TRUE(holds(inst.com1(), std::string(32, '-'))) << u8(inst.com1());
        EXPECT_NE(inst.com1().find(footer), std::string::npos) << u8(inst.com1());
    }
}

// A settings file that holds nothing for this program (an installer's empty file, other
// programs' sections) gives the built-in settings, as a missing one does, and says nothing: the
// editor names the default printer and the pre-bill goes to COM1, 40 columns wide.
TEST(TollmereProcess, ASettingsFileWithoutItsSectionGivesTheDefaults) {
    for (const std::string& settings : {std::string(), std::string("[other]\r\nprinter=LPT1\r\nprt_len=20\r\n")}) {
        SCOPED_TRACE(settings);
        Installation inst;
        inst.dir.write("run/Ormbelv4.ini", settings);
        const ProcessRun editor = run_tollmere(inst.run_dir, inst.env());
        EXPECT_EQ(editor.status, 0) << editor.err;
        EXPECT_NE(editor.out.find(u8("receipt printer: IBM 4614(SureOne)系列 on COM1")), std::string::npos) << editor.out;
        EXPECT_EQ(without_scheduler_line(editor.err), "");
        const ProcessRun pre_bill = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
        EXPECT_EQ(pre_bill.status, 0) << pre_bill.err;
        EXPECT_EQ(without_scheduler_line(pre_bill.err), "");
        EXPECT_TRUE(holds(inst.com1(), std::string(40, '-'))) << u8(inst.com1());
    }
}

// A key written twice in the registry profile counts where it was written last, as in every
// site file, and start-up says so.
TEST(TollmereProcess, ARepeatedRegistryKeyCountsItsLastLine) {
    Installation inst;
    inst.write_profile("DBMS=SQLite\nDatabase=" + (inst.dir / "old.db").string() + "\nDatabase=" + inst.db.string() + "\n");
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(without_scheduler_line(run.err),
              u8("tollmere: 警告: 注册表文件 " + inst.registry.string() +
                 " [HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA] Database写了2次(第3,4行),以最后的第4行为准\n"));
    EXPECT_TRUE(holds(inst.com1(), std::string(15, ' ') + "预打结账单(1)")) << u8(inst.com1());
}

// Start-up reads each site file once: a run of the settings editor opens the settings file,
// the device map and the registry file one time each.
TEST(TollmereProcess, StartUpReadsEachSiteFileOnce) {
    Installation inst;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::map<int, std::string> files;
    for (const fs::path& file : {inst.run_dir / "Ormbelv4.ini", inst.dir / "devices.ini", inst.registry}) {
        const int wd = inotify_add_watch(watch, file.c_str(), IN_OPEN);
        ASSERT_GE(wd, 0) << file;
        files[wd] = file.filename().string();
    }
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env());
    EXPECT_EQ(run.status, 0) << run.err;
    // The events of the run's opens were queued as they happened; the run is over.
    std::map<std::string, int> opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            ++opened[files[event->wd]];
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(opened, (std::map<std::string, int>{{"Ormbelv4.ini", 1}, {"devices.ini", 1}, {"registry.ini", 1}}));
}

// A registry file saved by an editor that writes UTF-8 with its mark names a database in a
// folder with a Chinese name; the file is read as UTF-8, so the path reaches the file system.
TEST(TollmereProcess, AUtf8RegistryFileWithItsMarkNamesAChineseDatabasePath) {
    Installation inst;
    const fs::path folder = inst.dir / u8("餐厅数据");
    fs::create_directories(folder);
    fs::rename(inst.db, folder / "restaurant.db");
    inst.dir.write("registry.ini", "\xEF\xBB\xBF" + u8(kProfileSection) + "DBMS=SQLite\nDatabase=" +
                                       (folder / "restaurant.db").string() + "\nLogId=cashier\nLogPass=x\n");
    fs::permissions(inst.registry, fs::perms::owner_read | fs::perms::owner_write);
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(inst.com1().find("A01"), std::string::npos);
}

// A start folder whose name GBK cannot carry (a character GBK lacks, GBK bytes unpacked from a
// Windows archive, a "\" in a name) holds the settings file, the registry file and the device
// map; each is found by the folder's real bytes: the editor names the file's printer, and the
// pre-bill is as wide as the file says, with its footer and the column header the slip reads
// from the file later. A settings file that is there only in another letter case is read too,
// and said.
TEST(TollmereProcess, SiteFilesAreFoundByTheStartFoldersRealName) {
    const struct {
        const char* what;
        std::string folder;    // bytes, as the file system has them
        const char* settings;  // the settings file's name
        std::string err;       // with {start} for the start folder as a line writes it
    } cases[] = {
        {"a character GBK lacks", "caisse-fran\xC3\xA7ois", "Ormbelv4.ini", ""},
        {"Hangul", "\xEA\xB3\x84\xEC\x82\xB0\xEB\x8C\x80", "Ormbelv4.ini", ""},
        {"GBK bytes", "前台", "Ormbelv4.ini", ""},
        {"a backslash", "caisse\\1", "Ormbelv4.ini", ""},
        {"another letter case", "caisse-fran\xC3\xA7ois", "ORMBELV4.INI",
         "tollmere: 警告: 设置文件 {start}/Ormbelv4.ini 不存在,读取文件名大小写不同的{start}/ORMBELV4.INI\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const fs::path start = inst.dir / c.folder;
        fs::create_directories(start);
        inst.dir.write(c.folder + "/" + c.settings,
                       "[pos]\r\nprintertype=Epson TM-U220\r\nprinter=COM2\r\nprt_len=32\r\n"
                       "print_time_row=0\r\nfooter=谢谢惠顾\r\nbp_coltext=菜名 份数 单价 小计\r\n");
        fs::rename(inst.registry, start / "registry.ini");
        fs::rename(inst.dir / "devices.ini", start / "devices.ini");
        auto env = inst.env();
        env["TOLLMERE_REGISTRY"] = (start / "registry.ini").string();
        env["TOLLMERE_DEVICES"] = (start / "devices.ini").string();
        std::string err = u8(c.err);
        const std::string shown = u8(tollmere::utf8_to_gbk(start.string()));  // GBK lacks some: "?"
        for (std::size_t at; (at = err.find("{start}")) != std::string::npos;) err.replace(at, 7, shown);

        const ProcessRun editor = run_tollmere(start, env);
        EXPECT_EQ(editor.status, 0) << editor.err;
        EXPECT_NE(editor.out.find("receipt printer: Epson TM-U220 on COM2"), std::string::npos) << editor.out;
        EXPECT_EQ(without_scheduler_line(editor.err), err);

        const ProcessRun pre_bill = run_tollmere(start, env, {"A01,001,1"});
        EXPECT_EQ(pre_bill.status, 0) << pre_bill.err;
        EXPECT_EQ(without_scheduler_line(pre_bill.err), err);
        EXPECT_TRUE(holds(inst.com1(), std::string(32, '-'))) << u8(inst.com1());
        EXPECT_NE(inst.com1().find("谢谢惠顾"), std::string::npos) << u8(inst.com1());
        // Read again by the slip itself, after start-up: the same file.
        EXPECT_NE(inst.com1().find("菜名 份数 单价 小计"), std::string::npos) << u8(inst.com1());
    }
}

// A start folder removed before the program could read it leaves no settings file to read: the
// run stops with the settings file's line, nothing printed, instead of the built-in settings.
TEST(TollmereProcess, AStartFolderThatIsGoneStopsTheRun) {
    Installation inst;
    const fs::path start = inst.dir / "caisse";
    // The folder goes between the change into it and the program's start.
    testing_support::Process run_in_gone(
        "/bin/sh", {"-c", "mkdir caisse && cd caisse && rmdir \"$PWD\" && exec \"$0\" \"$@\"",
                    std::string(TEST_BINARY_DIR) + "/bin/tollmere", "A01,001,1"},
        inst.dir.path(), inst.env(), "gone");
    const ProcessRun run = run_in_gone.wait();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, u8("设置文件 " + start.string() + "/Ormbelv4.ini 无法读取: 启动时的当前目录已不存在\n"));
    EXPECT_EQ(inst.com1(), "");
    EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'"), "0|");
}

// `--help` prints how to call the program and starts nothing; a parameter that cannot be a
// pre-bill (blanks for commas) is said in one line before the settings editor opens, and
// nothing is printed.
TEST(TollmereProcess, HelpAndAParameterThatCannotBeAPreBillAreSaid) {
    Installation inst;
    const ProcessRun help = run_tollmere(inst.run_dir, inst.env(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(u8("用法: tollmere [桌号,工号,点菜机号]\n"), 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const ProcessRun blanks = run_tollmere(inst.run_dir, inst.env(), {"A01", "001", "1"});
    EXPECT_EQ(blanks.status, 0) << blanks.err;
    EXPECT_EQ(without_scheduler_line(blanks.err),
              u8("tollmere: 参数\"A01 001 1\"不是预打结账单的请求(桌号,工号,点菜机号,以逗号分隔),打开设置窗口\n"));
    EXPECT_NE(blanks.out.find("terminal-to-printer settings"), std::string::npos) << blanks.out;
    EXPECT_EQ(inst.com1(), "");
    EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'"), "0|");
}

TEST(TollmereProcess, DemoProfileConnectsLoadsIniFromCurrentDirectoryAndOpensWindow) {
    Installation inst;
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("receipt printer: EPSON TM-U210 on LPT1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("printers: none"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);
    // No scheduler listens at the socket: the line says that, not the "Host is down" of libcups.
    EXPECT_EQ(own_lines(run.err), "tollmere: " + u8("无法连接打印服务") + (inst.dir / "no-scheduler.sock").string() +
                                      u8(",没有列出打印机:那里没有打印服务在接收连接") + "\n");
}

TEST(TollmereProcess, UnreachableDisplayGivesTheTextAndOneLine) {
    Installation inst;
    auto env = inst.env();
    env["DISPLAY"] = ":9137";  // no X server answers there
    const ProcessRun run = run_tollmere(inst.run_dir, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
    EXPECT_EQ(without_scheduler_line(run.err), "tollmere: " + u8("无法连接显示器\":9137\"，设置以文字显示") + "\n");

    const ProcessRun pre_bill = run_tollmere(inst.run_dir, env, {"A01,001,1"});
    EXPECT_EQ(pre_bill.status, 0) << pre_bill.err;
    EXPECT_EQ(without_scheduler_line(pre_bill.err), "") << "a pre-bill needs no screen";
}

// A display that takes the connection and never answers (a stopped X server) is given up: the
// settings editor shows its text with one line naming the display, whichever way the X platform
// is reached, and a pre-bill, which shows nothing, never connects to it at all. Should a run wait
// for the display without end, it is killed and has no line.
TEST(TollmereProcess, ADisplayThatNeverAnswersIsGivenUpAndAPreBillNeverAsksIt) {
    const struct {
        const char* platform;  // QT_QPA_PLATFORM, "" for none
        std::vector<std::string> args;
    } cases[] = {{"", {}}, {"xcb", {}}, {"XCB", {}}, {"", {"A01,001,1"}}, {"xcb", {"A01,001,1"}}};
    for (const auto& c : cases) {
        const bool pre_bill = !c.args.empty();
        SCOPED_TRACE(std::string(c.platform) + (pre_bill ? " pre-bill" : " editor"));
        Installation inst;
        testing_support::SilentListener display;
        ASSERT_GE(display.port(), 6000);
        auto env = inst.env();
        env["DISPLAY"] = display.display();
        if (*c.platform) env["QT_QPA_PLATFORM"] = c.platform;
        StartedRun started = start_tollmere(inst.run_dir, env, c.args);
        const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(120), [&] {
            ::kill(started.process->pid(), SIGKILL);
        });
        EXPECT_EQ(run.status, 0) << run.err;
        if (pre_bill) {
            EXPECT_EQ(without_scheduler_line(run.err), "");
            EXPECT_FALSE(display.connected());
            EXPECT_NE(inst.com1().find("A01"), std::string::npos);
        } else {
            EXPECT_EQ(without_scheduler_line(run.err),
                      "tollmere: " + u8("显示器\"" + display.display() + "\"在5秒内没有应答，设置以文字显示") + "\n");
            EXPECT_TRUE(display.connected());
            EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
        }
    }
}

// Qt would end the program over a platform plug-in that is not installed; the editor shows its
// text instead, with one line when none of the named plug-ins is there.
TEST(TollmereProcess, AQtPlatformThatIsNotInstalledGivesTheTextAndOneLine) {
    const struct {
        const char* platform;
        std::string err;
    } cases[] = {
        {"nosuchplatform", "tollmere: " + u8("Qt平台插件\"nosuchplatform\"未安装，设置以文字显示") + "\n"},
        {"nosuchplatform;offscreen", ""},  // Qt falls back along the list as well
    };
    for (const auto& c : cases) {
        Installation inst;
        auto env = inst.env();
        env["QT_QPA_PLATFORM"] = c.platform;
        const ProcessRun run = run_tollmere(inst.run_dir, env);
        EXPECT_EQ(run.status, 0) << c.platform << ": " << run.err;
        EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << c.platform << ": " << run.out;
        EXPECT_EQ(without_scheduler_line(run.err), c.err) << c.platform;
    }
}

// Qt goes down a list of platforms past one that cannot start: with no X server, "xcb;offscreen"
// and "xcb;minimal" (Qt's own fallback lists) start a platform where nobody sees a window, so the
// editor shows its text with one line, and ends by itself, instead of waiting for a click.
TEST(TollmereProcess, AQtPlatformListThatFallsBackOffScreenGivesTheText) {
#ifndef QT_PLATFORM_PLUGIN_DIR
    GTEST_SKIP() << "built without Qt";
#else
    if (!fs::exists(fs::path(QT_PLATFORM_PLUGIN_DIR) / "libqxcb.so")) GTEST_SKIP() << "no xcb platform plug-in";
    for (const std::string& platforms : {std::string("xcb;offscreen"), std::string("xcb;minimal")}) {
        SCOPED_TRACE(platforms);
        Installation inst;
        auto env = inst.env();
        env["QT_QPA_PLATFORM"] = platforms;  // and no DISPLAY: the run sees none
        StartedRun started = start_tollmere(inst.run_dir, env);
        const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(120), [&] {
            ::kill(started.process->pid(), SIGKILL);
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
        EXPECT_EQ(without_scheduler_line(run.err),
                  "tollmere: " + u8("Qt平台\"" + platforms + "\"无法显示窗口，设置以文字显示") + "\n");
    }
#endif
}

// Every platform plug-in installed here but a VNC server's (which serves its window to a viewer)
// has no device to show the window on: the editor shows its text, with one line unless the
// platform is one that draws where nobody looks. Qt's abort or endless wait for the device ends
// only the trial, so each run ends by itself well within its bound.
TEST(TollmereProcess, EveryInstalledQtPlatformShowsTheWindowOrTheTextWithOneLine) {
#ifndef QT_PLATFORM_PLUGIN_DIR
    GTEST_SKIP() << "built without Qt";
#else
    std::vector<std::string> platforms;
    for (const auto& entry : fs::directory_iterator(QT_PLATFORM_PLUGIN_DIR)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("libq") && file.ends_with(".so") && file != "libqvnc.so")
            platforms.push_back(file.substr(4, file.size() - 7));
    }
    ASSERT_FALSE(platforms.empty());
    Installation inst;
    for (const std::string& platform : platforms) {
        SCOPED_TRACE(platform);
        auto env = inst.env();
        env["QT_QPA_PLATFORM"] = platform;
        StartedRun started = start_tollmere(inst.run_dir, env);
        const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(120), [&] {
            ::kill(started.process->pid(), SIGKILL);
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
        const bool unseen = platform == "offscreen" || platform == "minimal";
        EXPECT_EQ(without_scheduler_line(run.err),
                  unseen ? "" : "tollmere: " + u8("Qt平台\"" + platform + "\"无法显示窗口，设置以文字显示") + "\n");
    }
#endif
}

// `--help` whose text cannot be written fails as the settings editor's report does, one line
// saying why, and starts nothing.
TEST(TollmereProcess, HelpThatCannotBeWrittenFailsTheRun) {
    const struct {
        Stdout to;
        const char* reason;
    } cases[] = {{Stdout::DevFull, "No space left on device"}, {Stdout::Closed, "Bad file descriptor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Installation inst;
        const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"--help"}, c.to);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, u8("tollmere: 无法把用法写到标准输出: ") + c.reason + "\n");
    }
}

// Qt takes a platform's name in any letter case, and so does the check before it: the Vulkan
// platform in capitals is still no place for the editor's window, and the off-screen one in mixed
// case still shows nobody anything.
TEST(TollmereProcess, AQtPlatformNamedInAnyCaseIsJudgedAsItsLowerCaseName) {
#ifndef QT_PLATFORM_PLUGIN_DIR
    GTEST_SKIP() << "built without Qt";
#else
    if (!fs::exists(fs::path(QT_PLATFORM_PLUGIN_DIR) / "libqvkkhrdisplay.so")) GTEST_SKIP() << "no Vulkan platform plug-in";
    const struct {
        const char* platform;
        std::string err;
    } cases[] = {
        {"VKKHRDISPLAY", "tollmere: " + u8("Qt平台\"VKKHRDISPLAY\"无法显示窗口，设置以文字显示") + "\n"},
        {"OffScreen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        Installation inst;
        auto env = inst.env();
        env["QT_QPA_PLATFORM"] = c.platform;
        StartedRun started = start_tollmere(inst.run_dir, env);
        const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(120), [&] {
            ::kill(started.process->pid(), SIGKILL);
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("terminal-to-printer settings"), std::string::npos) << run.out;
        EXPECT_EQ(without_scheduler_line(run.err), c.err);
    }
#endif
}

// A terminals table that cannot be read is said with the database's text and fails the run;
// no report of an empty grid stands in for it.
TEST(TollmereProcess, AnUnreadableTerminalsTableFailsTheSettingsEditor) {
    Installation inst;
    EXPECT_EQ(inst.peek("drop table mesk_sys_plane"), "");
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env());
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(u8("读取点菜机设置失败!") + "no such table: mesk_sys_plane"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("terminals:"), std::string::npos) << run.out;
}

TEST(TollmereProcess, SettingsReportThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* what;
        Stdout to;
        const char* reason;
    };
    const Case cases[] = {
        {"a full device", Stdout::DevFull, "No space left on device"},
        {"a closed descriptor", Stdout::Closed, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {}, c.to);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(without_scheduler_line(run.err), u8("tollmere: 无法把报告写到标准输出: ") + c.reason + "\n");
        // Nothing of the report went into a file that took the closed descriptor's place.
        EXPECT_EQ(TempDir::read(inst.db).find("terminal-to-printer"), std::string::npos);
    }
}

TEST(TollmereProcess, IniBesideTheDatabaseButNotInCurrentDirectoryIsNotRead) {
    Installation inst;
    fs::rename(inst.run_dir / "Ormbelv4.ini", inst.dir / "Ormbelv4.ini");
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(u8("receipt printer: IBM 4614(SureOne)系列 on COM1")), std::string::npos) << run.out;
}

TEST(TollmereProcess, PreBillOfTheDemoTable) {
    Installation inst;
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {"A01,001,1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(without_scheduler_line(run.err), "");
    const std::string first = inst.com1();
    for (const std::string& line :
         {std::string(15, ' ') + "预打结账单(1)", "单号:B001" + std::string(11, ' ') + "餐桌:A01",
          "1.宫保鸡丁" + std::string(10, ' ') + " 1.00  28.00   28.00",
          "4.(赠)水果拼盘" + std::string(6, ' ') + " 1.00  30.00   30.00", std::string("消费:102.00     服务费:6.96"),
          std::string("抹零:-0.04      应收:37.00"), "发礼券:2.80" + std::string(5, ' '), std::string(40, '-'),
          std::string("签名:")})
        EXPECT_TRUE(holds(first, line)) << u8(line) << "\n" << u8(first);
    EXPECT_EQ(first.find("米饭"), std::string::npos);
    EXPECT_EQ(first.find("酸辣汤"), std::string::npos);
    EXPECT_EQ(inst.peek("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t on t.ch_tableno = "
                        "u.ch_tableno where u.ch_tableno = 'A01'"),
              "1|P|");

    // A byte that begins no character of the parameter is one "?", the bytes after it kept.
    const ProcessRun second = run_tollmere(inst.run_dir, inst.env(), {"A01,\xE5" "op1,1"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(holds(inst.com1().substr(first.size()), std::string(15, ' ') + "预打结账单(2)"));
    EXPECT_NE(inst.com1().find("工号:?op1 ", first.size()), std::string::npos) << u8(inst.com1().substr(first.size()));
}

TEST(TollmereProcess, PreBillThatPrintsNothingExitsWithItsText) {
    struct Case {
        const char* parameter;
        const char* text;
    };
    const Case cases[] = {{"Z99,001,1", "无点菜记录!"},
                          {"A01,001,3", "向指定打印机发送打印任务失败!"},
                          {"A01,001,4", "点菜机[4]没有设置结帐打印机!"},
                          {"A02,001,1", "金额超出可计算的范围!"}};
    Installation inst;
    sqlite3* handle = nullptr;
    sqlite3_open(inst.db.c_str(), &handle);
    sqlite3_exec(handle,
                 "update mesk_sys_plane set vch_com = 'COM3' where plane = '3';"
                 "insert into mesk_sys_plane (group_no, plane, vch_cdtflag, vch_com, vch_com_print) values "
                 "('1', '4', '1', '', 'Epson TM-U220');"
                 "update mesk_u_orderdish set num_price = 9.3e14 where ch_tableno = 'A02'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        const ProcessRun run = run_tollmere(inst.run_dir, inst.env(), {c.parameter});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(without_scheduler_line(run.err), u8(c.text) + "\n");
    }
    EXPECT_EQ(inst.com1(), "");
    EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno in ('A01', 'A02') order by 1"), "0|0|");
    EXPECT_EQ(inst.peek("select count(*) from mesk_bt_table where ch_state = 'P'"), "0|");
}

TEST(TollmereProcess, BuiltApplicationWaitsBeforeConnecting) {
    Installation inst;
    const ProcessRun run = run_tollmere(inst.run_dir, inst.env(/*development=*/false));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(run.elapsed_ms, 2000);
}

// A scheduler that asks for a password gets none: neither the settings' printer list nor a
// driver-route pre-bill waits for a person, whether the run has no terminal (and a stdin nobody
// writes to) or a terminal nobody types into; each ends within its bound, says which scheduler
// asked, and prompts nowhere.
TEST(TollmereProcess, ASchedulerThatAsksForAPasswordIsDeclinedAtOnce) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } cases[] = {{"printer list", {}, 0}, {"driver-route pre-bill", {"A01,001,2"}, 3}};
    const struct {
        const char* what;
        Console console;
    } consoles[] = {{"no terminal", Console::Detached}, {"a terminal nobody types into", Console::PseudoTerminal}};
    for (const auto& console : consoles) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + console.what);
            Installation inst;
            // The same run without a scheduler to ask: how fast this machine is just now.
            auto env = inst.env();
            env["CUPS_SERVER"] = (inst.dir / "no-scheduler.sock").string();
            const long long baseline = run_tollmere(inst.run_dir, env, c.args).elapsed_ms;
            testing_support::PasswordScheduler scheduler(inst.dir.path());
            env["CUPS_SERVER"] = scheduler.socket_path();
            StartedRun started = start_tollmere(inst.run_dir, env, c.args, Stdout::File, "tollmere", console.console);
            // A run that waits for a typed password gets the end of its stdin or the hang-up of
            // its terminal instead, late.
            const ProcessRun run =
                wait_tollmere_waking(started, std::chrono::seconds(60), [&] { started.process->close_input(); });
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_LT(run.elapsed_ms,
                      bounded_run_ms(tollmere::cups::kJobWaitMs + tollmere::cups::kSchedulerWaitMs, baseline))
                << run.err;
            const std::string line = "tollmere: " + u8("打印服务") + scheduler.socket_path() +
                                     u8("要求输入密码,本程序不提供密码,请求未完成") + "\n";
            EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
            // libcups' own prompt goes to stdout while it reads the terminal; nothing at all
            // goes to the terminal.
            for (const std::string* written : {&run.out, &run.err})
                EXPECT_EQ(written->find("Password for"), std::string::npos) << *written;
            EXPECT_EQ(run.terminal, "");
        }
    }
}

class TollmereProcessPrinters : public testing_support::CupsSchedulerTest {};

TEST_F(TollmereProcessPrinters, WindowListsTheSchedulersPrinters) {
    cups_->add_null_queue("Bar");
    cups_->add_null_queue("Kitchen");
    Installation inst;
    auto env = inst.env();
    env["CUPS_SERVER"] = cups_->socket_path();
    const ProcessRun run = run_tollmere(inst.run_dir, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("printers: [Bar] [Kitchen]"), std::string::npos) << run.out;
}

// Terminal 2 prints on the scheduler's printer "前台": the pre-bill arrives as a drawn page.
TEST_F(TollmereProcessPrinters, DriverRoutePreBillArrivesAsADrawnPageInChinese) {
    if (!testing_support::pdf_tools_unavailable_reason().empty()) GTEST_SKIP();
    cups_->add_listener_queue(u8("前台"));
    Installation inst;
    auto env = inst.env();
    env["CUPS_SERVER"] = cups_->socket_path();
    const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto job = cups_->next_job();
    ASSERT_TRUE(job) << cups_->error_log();
    const auto lines = testing_support::pdf_lines(*job);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], u8("演示餐厅"));
    EXPECT_EQ(lines[1], u8("预打结账单(1)"));
}

// With only Latin faces installed the slip cannot be drawn: the failure, never a page of boxes.
TEST_F(TollmereProcessPrinters, ChineseWithoutAFaceThatDrawsItIsAFailureAndNoJob) {
    cups_->add_listener_queue(u8("前台"));
    Installation inst;
    inst.dir.write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>" +
                                     (inst.dir / "fontcache").string() + "</cachedir></fontconfig>\n");
    auto env = inst.env();
    env["CUPS_SERVER"] = cups_->socket_path();
    env["FONTCONFIG_FILE"] = (inst.dir / "fonts.conf").string();
    const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(u8("没有已安装的字体能显示")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(u8("向指定打印机发送打印任务失败!")), std::string::npos) << run.err;
    EXPECT_FALSE(cups_->next_job(std::chrono::milliseconds(500)));
}

// The scheduler is stopped (SIGSTOP) once a driver-route pre-bill has recorded its count, in
// its questions about printers or in its job. The pre-bill ends within the bounds with exit 3,
// nothing printed, and a line saying which scheduler did not answer. Once the scheduler runs
// again at most that one slip prints, and never without its record: a record put back means
// no slip, a record kept says so in the text.
TEST_F(TollmereProcessPrinters, AStoppedSchedulerEndsTheDriverRouteWithinItsBounds) {
    cups_->add_listener_queue(u8("前台"));
    Installation inst;
    auto env = inst.env();
    env["CUPS_SERVER"] = cups_->socket_path();
    // The settings run lists the printers and ends: how fast this machine is just now.
    const long long baseline = run_tollmere(inst.run_dir, env).elapsed_ms;
    StartedRun started = start_tollmere(inst.run_dir, env, {"A01,001,2"});
    const long long until = testing_support::monotonic_ms() + 30000;
    while (inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'") != "1|" &&
           testing_support::monotonic_ms() < until)
        usleep(1000);
    cups_->signal(SIGSTOP);
    const long long stopped = testing_support::monotonic_ms();
    const ProcessRun run = wait_tollmere_waking(started, std::chrono::seconds(60), [&] { cups_->signal(SIGCONT); });
    const long long waited = testing_support::monotonic_ms() - stopped;
    const auto while_stopped = cups_->next_job(std::chrono::milliseconds(0));
    cups_->signal(SIGCONT);

    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("tollmere: " + u8("打印服务") + cups_->socket_path() + u8("在")),
              std::string::npos)
        << run.err;
    // A job's bound, then a question's for its cancel; the rest is slack for a loaded machine.
    EXPECT_LT(waited, bounded_run_ms(tollmere::cups::kJobWaitMs + tollmere::cups::kSchedulerWaitMs, baseline))
        << run.err;
    EXPECT_FALSE(while_stopped);

    const bool printed_late = cups_->next_job(std::chrono::seconds(5)).has_value();
    EXPECT_FALSE(cups_->next_job(std::chrono::seconds(1)));  // never twice
    const bool kept = run.err.find(u8("结帐单可能未打印完整!预打次数和待结状态已保留!")) != std::string::npos;
    EXPECT_EQ(inst.peek("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                        "where ch_tableno = 'A01'"),
              kept ? "1|P|" : "0|1|")
        << run.err;
    EXPECT_TRUE(!printed_late || kept) << run.err;
}

// The scheduler makes the job and then hears nothing more of it (its document held on the
// way): after the job's bound the job is cancelled and the record put back. When the cancel
// gets no answer either, the record stays and the text says so, since the job might print.
// Either way nothing prints, and the next pre-bill prints its slip at once.
TEST_F(TollmereProcessPrinters, AJobWhoseDocumentGetsNoAnswerIsCancelledOrKeepsItsRecord) {
    cups_->add_listener_queue(u8("前台"));
    struct Case {
        testing_support::SchedulerProxy::Hold hold;
        const char* outcome;     // what the scheduler line says became of the job
        const char* record;      // A01's count and state afterwards
        bool kept;               // the text ends saying the record was not put back
    };
    const Case cases[] = {
        {testing_support::SchedulerProxy::Hold::Documents, "已取消\n", "0|1|", false},
        {testing_support::SchedulerProxy::Hold::DocumentsThenEverything, "未能取消,可能仍会打印\n", "1|P|", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        Installation inst;
        testing_support::SchedulerProxy proxy(cups_->socket_path(), inst.dir.path());
        proxy.hold(c.hold);
        auto env = inst.env();
        env["CUPS_SERVER"] = proxy.socket_path();
        const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("tollmere: " + u8("打印服务") + proxy.socket_path() + u8("在") +
                               std::to_string(tollmere::cups::kJobWaitMs / 1000) + u8("秒内未应答,打印任务")),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(u8(c.outcome)), std::string::npos) << run.err;
        const std::string text =
            u8("向指定打印机发送打印任务失败!") + (c.kept ? u8("结帐单可能未打印完整!预打次数和待结状态已保留!") : "") + "\n";
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_EQ(inst.peek("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                            "where ch_tableno = 'A01'"),
                  c.record);
        EXPECT_FALSE(cups_->next_job(std::chrono::seconds(1)));

        env["CUPS_SERVER"] = cups_->socket_path();
        const ProcessRun again = run_tollmere(inst.run_dir, env, {"A01,001,2"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(cups_->next_job());
        EXPECT_FALSE(cups_->next_job(std::chrono::seconds(1)));
        // From the start: the job's bound and a question's for the cancel, beside the run that
        // was answered as its baseline.
        EXPECT_LT(run.elapsed_ms,
                  bounded_run_ms(tollmere::cups::kJobWaitMs + tollmere::cups::kSchedulerWaitMs, again.elapsed_ms));
    }
}

// The scheduler takes the job's document and prints it, but its answer never comes back: the
// job's outcome is unknown when its bound runs out, so the run asks, hears the job printed, and
// the slip counts as printed with its record; never a printed slip without one.
TEST_F(TollmereProcessPrinters, AJobPrintedWhoseAnswerNeverCameKeepsItsRecord) {
    cups_->add_listener_queue(u8("前台"));
    Installation inst;
    testing_support::SchedulerProxy proxy(cups_->socket_path(), inst.dir.path());
    proxy.hold(testing_support::SchedulerProxy::Hold::AnswersToDocuments);
    auto env = inst.env();
    env["CUPS_SERVER"] = proxy.socket_path();
    const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
    EXPECT_TRUE(cups_->next_job());
    EXPECT_FALSE(cups_->next_job(std::chrono::seconds(1)));
    EXPECT_EQ(inst.peek("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                        "where ch_tableno = 'A01'"),
              "1|P|")
        << run.err;
    // Printed by the time it is asked about, or at least started: either way the record stays.
    const std::string line = u8("秒内未应答,打印任务");
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    if (run.status == 0)
        EXPECT_NE(run.err.find(u8("已打印\n")), std::string::npos) << run.err;
    else
        EXPECT_NE(run.err.find(u8("结帐单可能未打印完整!预打次数和待结状态已保留!")), std::string::npos) << run.err;
}

// A scheduler that answers slowly but each answer within its question's or job's bound (held
// back 0.3 s, its body 0.3 s after its head; or held back 2 s whole) prints the driver-route
// slip with its record and no line.
TEST_F(TollmereProcessPrinters, ASlowSchedulerThatAnswersWithinTheBoundsPrintsTheSlip) {
    cups_->add_listener_queue(u8("前台"));
    const struct {
        std::chrono::milliseconds delay, head_to_body;
    } cases[] = {{std::chrono::milliseconds(300), std::chrono::milliseconds(300)},
                 {std::chrono::milliseconds(2000), std::chrono::milliseconds(0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay.count());
        Installation inst;
        testing_support::SchedulerProxy proxy(cups_->socket_path(), inst.dir.path());
        proxy.delay_answers(c.delay, c.head_to_body);
        auto env = inst.env();
        env["CUPS_SERVER"] = proxy.socket_path();
        const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(own_lines(run.err), "");
        EXPECT_EQ(inst.peek("select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) "
                            "where ch_tableno = 'A01'"),
                  "1|P|");
        EXPECT_TRUE(cups_->next_job());
        EXPECT_FALSE(cups_->next_job(std::chrono::seconds(1)));
    }
}

// A logo the page cannot hold (a few hundred bytes of PNG that unpack to 40000 x 1 pixels) costs
// the slip its logo, never the slip: it prints with its record, and one line names the file.
TEST_F(TollmereProcessPrinters, ALogoThatCannotBeDrawnIsLeftOutAndNamedOnce) {
    cups_->add_listener_queue(u8("前台"));
    Installation inst;
    const std::string logo = (inst.dir / "wide.png").string();
    GdkPixbuf* wide = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40000, 1);
    gdk_pixbuf_fill(wide, 0xff0000ff);
    ASSERT_TRUE(gdk_pixbuf_save(wide, logo.c_str(), "png", nullptr, nullptr));
    g_object_unref(wide);
    sqlite3* handle = nullptr;
    sqlite3_open(inst.db.c_str(), &handle);
    const std::string sql = "delete from mesk_sys_parameter where vch_parameter in ('print_logo', 'logoimage');"
                            "insert into mesk_sys_parameter (vch_parameter, vch_value) values ('print_logo', '1'), "
                            "('logoimage', '" + logo + "')";
    ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    auto env = inst.env();
    env["CUPS_SERVER"] = cups_->socket_path();
    const ProcessRun run = run_tollmere(inst.run_dir, env, {"A01,001,2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(own_lines(run.err), "tollmere: " + u8("图片") + logo + u8("无法读取或绘制,不带该图片照常打印") + "\n");
    EXPECT_TRUE(cups_->next_job());
    EXPECT_EQ(inst.peek("select int_print from mesk_u_table where ch_tableno = 'A01'"), "1|");
}

}  // namespace
