/*
 * Drives Application::open and close end to end over a registry file written by the test, a real
 * SQLite database file and a fake clock, and checks what start-up leaves in Globals and sqlca,
 * which message boxes and stderr lines it produces, and how it stops on a bad registry or
 * database. Each test builds its Application through make(), whose window callback counts openings
 * and notes whether the settings line buffer existed at that moment, so a test can tell whether
 * start-up reached the window. ConnectionParameters separately checks how a computer name is
 * quoted into the connection text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/base/charset.h"
#include "tollmere/frame/application.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"

namespace {

using tollmere::Application;
using tollmere::Globals;

// The profile's section header. Every registry written here starts with it so the SQLCA keys below
// it are found, and the missing-profile case expects this exact name in its message.
const char* const kProfile = "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]\n";

// The application on a fake clock, a captured message sink and a registry file of the test.
class ApplicationStart : public ::testing::Test {
protected:
    // Writes a registry whose profile points at the fixture's database, with a password holding a
    // single quote, and a second section naming an override library. Then a layout d_plane is
    // registered under tollmere.pbl before any Application is made.
    void SetUp() override {
        ctx.dir.write("registry.ini", std::string(kProfile) + "DBMS=SQLite\nDatabase=" + ctx.db_file.string() +
                                          "\nServerName=srv\nLogId=cashier\nLogPass=pw'1\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0]\n"
                                          "OverrideLibrary=site_override.pbl\n");
        tollmere::Layout plane;
        plane.name = "d_plane";
        ctx.runtime.layouts().add("tollmere.pbl", plane);
    }
    // Each call builds a fresh Application over the same runtime and the same registry path, so a
    // test that rewrites registry.ini after SetUp gets the new text. The callback counts calls and
    // records whether gvar and its gds_printfile exist when it runs.
    Application make() {
        return Application(ctx.runtime, tollmere::Registry((ctx.dir / "registry.ini").string()),
                           [this](Globals& g) {
                               ++windows_opened;
                               window_saw_settings = g.gvar && g.gvar->gds_printfile != nullptr;
                           });
    }

    // with_demo loads the demo data on top of the schema.
    frame_test::FrameContext ctx{/*with_demo=*/true};
    int windows_opened = 0;
    bool window_saw_settings = false;
};

TEST_F(ApplicationStart, InsideDevelopmentEnvironmentConnectsLoadsAndOpensWindow) {
    // Handle 0 and an empty command parameter take the path that, per the checks below, leaves the
    // library list as it is and never sleeps.
    ctx.runtime.set_handle(0);
    ctx.runtime.set_command_parm("");
    Application app = make();
    EXPECT_EQ(app.name(), "tollmere");
    ASSERT_TRUE(app.open(""));
    Globals& g = app.globals();
    EXPECT_EQ(windows_opened, 1);
    EXPECT_TRUE(window_saw_settings);
    EXPECT_EQ(g.gs_appparm, "");
    // Left as it was, with the installation's own layouts last.
    EXPECT_EQ(ctx.runtime.library_list(), "tollmere.pbl,installation");
    // The driver route's line buffer has the column the receipt output fills.
    EXPECT_EQ(g.gvar->gds_printfile->layout().column_index("print_string"), 0);
    // The fake clock only records sleeps; 0 here contrasts with the at least 2000 ms of the built
    // application below.
    EXPECT_EQ(ctx.clock.slept_ms(), 0);                     // no wait
    // gs_apppath is the current directory in GBK, and initfile joins it with a backslash: a
    // directory /tmp/x gives "/tmp/x\Ormbelv4.ini".
    EXPECT_EQ(g.gvar->gs_apppath, tollmere::utf8_to_gbk(std::filesystem::current_path().string()));
    EXPECT_EQ(g.gvar->initfile, g.gvar->gs_apppath + "\\Ormbelv4.ini");
    EXPECT_EQ(g.sqlca.DBMS, "SQLite");
    EXPECT_EQ(g.sqlca.ServerName, "srv");
    EXPECT_EQ(g.sqlca.LogId, "cashier");
    EXPECT_EQ(g.sqlca.LogPass, "pw'1");
    // AutoCommit is off after start-up, so writes stay uncommitted until a commit.
    // CloseCommitsNothing relies on this.
    EXPECT_FALSE(g.sqlca.AutoCommit);
    EXPECT_EQ(g.sqlca.Lock, "RU");
    // DBParm is the very text connection_parameters builds from gs_computer; the cases of that
    // function are in the last test.
    EXPECT_EQ(g.sqlca.DBParm, tollmere::connection_parameters(g.gvar->gs_computer));
    EXPECT_FALSE(g.gvar->gs_computer.empty());
    EXPECT_TRUE(ctx.boxes.boxes().empty());
    EXPECT_TRUE(g.sqlca.connected());

    // close disconnects and drops gvar, gfunc and gefunc, while the Globals context itself stays
    // readable for these checks.
    app.close();
    EXPECT_FALSE(g.sqlca.connected());
    EXPECT_EQ(g.gvar, nullptr);
    EXPECT_EQ(g.gfunc, nullptr);
    EXPECT_EQ(g.gefunc, nullptr);
}

TEST_F(ApplicationStart, BuiltApplicationPutsOverrideFirstAndWaitsBeforeConnecting) {
    // A non-zero handle with a command parameter takes the other path: the registry's override
    // library goes first in the list, and the clock records a wait of at least 2000 ms.
    ctx.runtime.set_handle(4711);
    ctx.runtime.set_command_parm("12,001,3");
    Application app = make();
    ASSERT_TRUE(app.open("12,001,3"));
    EXPECT_EQ(app.globals().gs_appparm, "12,001,3");
    EXPECT_EQ(ctx.runtime.layouts().libraries(), (std::vector<std::string>{"site_override.pbl", "tollmere.pbl", "installation"}));
    EXPECT_GE(ctx.clock.slept_ms(), 2000);
    EXPECT_EQ(windows_opened, 1);
}

TEST_F(ApplicationStart, ConnectionFailureShowsDatabaseErrorAndHalts) {
    // Only DBMS and Database are set, and gone.db does not exist.
    // PasswordNeverInTheConnectionFailure shows that the failed connection does not create it
    // either.
    ctx.dir.write("registry.ini", std::string(kProfile) + "DBMS=SQLite\nDatabase=" + (ctx.dir / "gone.db").string() + "\n");
    Application app = make();
    // gvar exists before open here, so its gds_printfile can still be checked after the halt and
    // shows that the settings load never ran.
    app.globals().create_gvar();
    EXPECT_FALSE(app.open(""));
    ASSERT_EQ(ctx.boxes.boxes().size(), 1u);
    const auto& box = ctx.boxes.boxes()[0];
    EXPECT_EQ(box.title, "");  // gvar.gs_appname, which no one set
    const std::string prefix = "连接数据库出现异常:";
    // rfind(prefix, 0) == 0 holds only when the text starts with the prefix.
    ASSERT_EQ(box.text.rfind(prefix, 0), 0u);
    // The database's text, then the database and the registry file it came from.
    EXPECT_EQ(box.text.substr(prefix.size()), app.globals().sqlca.SQLErrText + "(数据库文件" +
                                                  app.globals().sqlca.Database + ",注册表文件" +
                                                  (ctx.dir.path() / "registry.ini").string() + ")");
    EXPECT_FALSE(app.globals().sqlca.SQLErrText.empty());
    EXPECT_EQ(windows_opened, 0);
    EXPECT_EQ(app.globals().gvar->gds_printfile, nullptr);  // settings never loaded
    app.close();  // harmless after a halt
}

TEST_F(ApplicationStart, RegistryWithByteOrderMarkConnectsAndAnUnusableOneNamesItself) {
    const auto file = ctx.dir / "registry.ini";
    // The same profile is rewritten with a UTF-8 byte-order mark in front of its first section,
    // and open must still find the profile.
    const std::string profile = testing_support::TempDir::read(file);
    std::filesystem::remove(file);
    ctx.dir.write("registry.ini", "\xEF\xBB\xBF" + profile);
    {
        Application app = make();
        EXPECT_TRUE(app.open(""));
        EXPECT_EQ(app.globals().sqlca.DBMS, "SQLite");
        app.close();
    }
    EXPECT_TRUE(ctx.boxes.boxes().empty());
    EXPECT_EQ(windows_opened, 1);

    // The cases run in order on one path: first it is missing, then a directory, then that
    // directory is removed and a file without the profile is written. The third case depends on
    // the second having left a directory.
    windows_opened = 0;
    std::filesystem::remove(file);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [] {}, " 无法读取: No such file or directory"},
        {"a folder", [&] { std::filesystem::create_directory(file); }, " 无法读取: Is a directory"},
        {"without the profile",
         [&] {
             std::filesystem::remove(file);
             ctx.dir.write("registry.ini", "[elsewhere]\nDBMS=SQLite\n");
         },
         " 没有[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]节"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ctx.boxes.clear();
        Application app = make();
        EXPECT_FALSE(app.open(""));
        ASSERT_EQ(ctx.boxes.boxes().size(), 1u);
        // The box holds the fixed prefix, the registry path and the case's reason. The database
        // part seen in the connection-failure test is absent, since no database was reached.
        EXPECT_EQ(ctx.boxes.boxes()[0].text, "连接数据库出现异常:注册表文件 " + file.string() + c.reason);
        EXPECT_EQ(windows_opened, 0);
    }
}

TEST_F(ApplicationStart, PasswordNeverInTheConnectionFailure) {
    // A distinctive password lets its absence from the box be checked by a plain search.
    ctx.dir.write("registry.ini", std::string(kProfile) + "DBMS=SQLite\nDatabase=" + (ctx.dir / "gone.db").string() +
                                      "\nLogPass=Sesame-42\n");
    Application app = make();
    EXPECT_FALSE(app.open(""));
    ASSERT_EQ(ctx.boxes.boxes().size(), 1u);
    EXPECT_EQ(ctx.boxes.boxes()[0].text.find("Sesame-42"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ctx.dir / "gone.db"));
}

TEST_F(ApplicationStart, RegistryReadableByOthersIsWarnedAboutAndStartUpGoesOn) {
    const auto file = ctx.dir / "registry.ini";
    // Owner-only modes must give no stderr output at all. Adding group and others read must give
    // exactly one warning line naming the file, converted from GBK to UTF-8, and open still
    // succeeds.
    for (auto mode : {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                          std::filesystem::perms::group_read | std::filesystem::perms::others_read}) {
        std::filesystem::permissions(file, mode);
        Application app = make();
        // Stderr is captured only around open, so the warning is attributed to start-up.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(app.open(""));
        const std::string err = testing::internal::GetCapturedStderr();
        app.close();
        if ((mode & std::filesystem::perms::others_read) == std::filesystem::perms::none) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, tollmere::gbk_to_utf8("tollmere: 警告: " + file.string() +
                                       "其他用户可以读取,其中有数据库密码;请设为仅所有者可读(chmod 600)\n"));
        }
    }
}

TEST_F(ApplicationStart, RoleRefusalIsShownOnceAndStartUpGoesOn) {
    Application app = make();
    // Set before open so start-up's role check sees it. The result is one box with the refusal
    // text, the window still opens, and gs_branchno is never filled.
    app.globals().gs_chain = std::string("1");  // a head-office system on a branch database
    ASSERT_TRUE(app.open(""));
    ASSERT_EQ(ctx.boxes.boxes().size(), 1u);
    EXPECT_EQ(ctx.boxes.boxes()[0].text, "分店数据库，不允许运行总店系统！");
    EXPECT_EQ(windows_opened, 1);
    EXPECT_EQ(app.globals().gvar->gs_branchno, tollmere::Text(""));  // never reached
}

TEST_F(ApplicationStart, CloseCommitsNothingAndPassesOverObjectsAHostDestroyed) {
    Application app = make();
    ASSERT_TRUE(app.open(""));
    Globals& g = app.globals();
    // f_set_sysparm returns 1 and writes round_mode through sqlca without a commit.
    ASSERT_EQ(g.gfunc->f_set_sysparm("round_mode", "2", "m"), 1);  // left uncommitted
    // gefunc and gvar are dropped before close, and close must proceed without them.
    g.gefunc.reset();
    g.gvar.reset();
    app.close();
    EXPECT_EQ(g.gfunc, nullptr);
    // peek reads through its own connection and sees only committed rows, so an empty result shows
    // that close committed nothing.
    EXPECT_TRUE(ctx.peek.rows("select * from mesk_sys_parameter where vch_parameter = 'round_mode'").empty());
}

TEST(ConnectionParameters, HostNameCannotLeaveItsQuotes) {
    struct Case {
        std::string computer;
        std::string host;
    };
    // Single and double quotes, CR, LF, DEL and byte 0x01 are dropped, and other bytes, non-ASCII
    // text included, stay. So "a',Log='x" becomes "a,Log=x" and cannot close Host='...' to add a
    // parameter of its own.
    const Case cases[] = {
        {"PC01", "PC01"},
        {"", ""},
        {"PC'01", "PC01"},
        {"a',Log='x", "a,Log=x"},
        {"PC\"01\r\n\x7f\x01", "PC01"},
        {"收银台", "收银台"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computer);
        EXPECT_EQ(tollmere::connection_parameters(c.computer),
                  "CommitOnDisconnect='No',PacketSize = 2048,AppName = 'Zozeruzozu',Host='" + c.host + "'");
    }
}

}  // namespace
