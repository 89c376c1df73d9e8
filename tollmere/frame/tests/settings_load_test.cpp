#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "testing/plain/scoped_env.h"
#include "testing/tollmere/database/faulty_sql_backend.h"
#include "testing/tollmere/database/sql_result_codes.h"
#include "testing/tollmere/frame/frame_fixture.h"
#include "tollmere/base/charset.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/installation_layouts.h"

using tollmere::Icon;
using tollmere::n_global;
using tollmere::Nullable;
using tollmere::Text;

namespace {

class SettingsLoad : public ::testing::Test {
protected:
    explicit SettingsLoad(bool with_demo = true) : ctx(with_demo) {}
    void SetUp() override {
        ctx.g.create_gvar();
        ctx.g.create_gfunc();
        ctx.g.create_gefunc();
        // The layouts an installation has, so the line buffer gets its columns.
        tollmere::add_installation_layouts(ctx.runtime.layouts());
        // Written the way start-up writes it: the start directory, a backslash, the file name.
        gvar().initfile = ctx.dir.path().string() + "\\Ormbelv4.ini";
    }
    void write_ini(const std::string& gbk_pos_lines) { ctx.dir.write("Ormbelv4.ini", "[pos]\r\n" + gbk_pos_lines); }
    bool load() {
        if (!ctx.g.sqlca.connected()) ctx.connect();
        return ctx.g.gfunc->of_default_global_var();
    }
    n_global& gvar() { return *ctx.g.gvar; }
    std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& b : ctx.boxes.boxes()) {
            EXPECT_EQ(b.title, gvar().appname);
            EXPECT_EQ(b.icon, Icon::StopSign);
            out.push_back(b.text);
        }
        return out;
    }

    frame_test::FrameContext ctx;
};

// No settings file, or one that holds nothing for this program (an installer's empty file,
// other programs' sections, keys before any section): every default, no message.
TEST_F(SettingsLoad, MissingIniOrSectionGivesEveryDefault) {
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        std::string err;
    } cases[] = {
        {"no file", nullptr, ""},
        {"empty file", "", ""},
        {"other programs' sections", "[other]\r\nprinter=COM2\r\nprt_len=20\r\n", ""},
        {"keys before any section", "printer=COM2\r\n",
         "tollmere: 警告: 设置文件 " + ctx.dir.path().string() + "/Ormbelv4.ini 第1行在任何节之前,不读取\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ctx.dir / "Ormbelv4.ini");
        if (c.bytes) ctx.dir.write("Ormbelv4.ini", c.bytes);
        gvar().gs_printer = "unset";
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(load());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), tollmere::gbk_to_utf8(c.err));
        const n_global& v = gvar();
        EXPECT_EQ(v.gs_printflag, "9");
        EXPECT_EQ(v.gs_printertype, "IBM 4614(SureOne)系列");
        EXPECT_EQ(v.gs_printer, "COM1");
        EXPECT_EQ(v.gs_title, "");
        EXPECT_EQ(v.gs_footer, "");
        EXPECT_EQ(v.gi_emptyline, 6);
        EXPECT_EQ(v.gs_header_large, "1");
        EXPECT_EQ(v.gs_detail_large, "0");
        EXPECT_EQ(v.gs_custdisp_type, "NONE");
        EXPECT_EQ(v.gs_custdisp, "NONE");
        EXPECT_EQ(v.gs_drawer, "NONE");
        EXPECT_EQ(v.gs_drawer_ord, "27,112,0,128,128");
        EXPECT_EQ(v.gi_prt_len, 40);
        EXPECT_EQ(v.gs_cut, "1");
        EXPECT_EQ(v.gs_hz, "1");
        // Fixed values.
        EXPECT_EQ(v.gs_footinfo, "");
        EXPECT_EQ(v.gs_prt_option, "1000");
        EXPECT_EQ(v.gs_postype, "other");
        EXPECT_FALSE(v.gb_studyflag);
        EXPECT_EQ(v.gl_open_drawer, 0);
        EXPECT_EQ(v.gs_opendrawerfile, "opendrawer.dbf");
        ASSERT_NE(v.gds_printfile, nullptr);
        EXPECT_EQ(v.gds_printfile->row_count(), 0);
        EXPECT_EQ(v.sysenv.os_type, 1);
        EXPECT_FALSE(v.gs_computer.empty());
        // From the demo database.
        EXPECT_EQ(v.gs_branchno, Text("0101"));
        EXPECT_EQ(v.gi_business_mode, Nullable<std::int16_t>(std::int16_t(1)));
        EXPECT_TRUE(v.gb_store_manage);
        EXPECT_FALSE(v.gb_store_salesunit);
        EXPECT_TRUE(ctx.boxes.boxes().empty());
    }
}

TEST_F(SettingsLoad, IniValuesTakenAsWrittenWithTheirConversions) {
    struct Case {
        const char* line;
        std::function<void(const n_global&)> check;
    };
    const Case cases[] = {
        {"printertype=EPSON TM-U210\r\n", [](const n_global& v) { EXPECT_EQ(v.gs_printertype, "EPSON TM-U210"); }},
        {"title=  欢迎光临  \r\n", [](const n_global& v) { EXPECT_EQ(v.gs_title, "欢迎光临"); }},
        {"custdisp_type=WINCOR BA63[COM5]\r\n",
         [](const n_global& v) { EXPECT_EQ(v.gs_custdisp_type, "WINCOR BA63"); }},
        {"custdisp_type=CD 7220\r\n", [](const n_global& v) { EXPECT_EQ(v.gs_custdisp_type, "CD 7220"); }},
        {"custdisp_type=[COM5]\r\n", [](const n_global& v) { EXPECT_EQ(v.gs_custdisp_type, ""); }},
        {"emptyline=x\r\n", [](const n_global& v) { EXPECT_EQ(v.gi_emptyline, 0); }},
        {"header_lager=0\r\ndetail_lager=1\r\n",
         [](const n_global& v) {
             EXPECT_EQ(v.gs_header_large, "0");
             EXPECT_EQ(v.gs_detail_large, "1");
         }},
        {"PRINTER=lpt1\r\nhz=0\r\n",  // key names ignore case; values are not folded
         [](const n_global& v) {
             EXPECT_EQ(v.gs_printer, "lpt1");
             EXPECT_EQ(v.gs_hz, "0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_ini(c.line);
        ASSERT_TRUE(load());
        c.check(gvar());
    }
}

// A line width outside 1..255 would wrap through 16 bits or drop the title and footer from
// the slip: it takes 40, and the run says so once on stderr, naming the key.
TEST_F(SettingsLoad, LineWidthOutsideItsLimitsTakesTheDefault) {
    struct Case {
        const char* value;
        std::int16_t width;
    };
    const Case cases[] = {
        {"1", 1},     {"255", 255},  {" 32 ", 32},    {"48.7", 48},  {"0", 40},      {"-5", 40},
        {"256", 40},  {"32768", 40}, {"70000", 40},   {"abc", 40},   {"", 40},       {"1e3", 40},
        {"99999999999999999999", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        write_ini(std::string("prt_len=") + c.value + "\r\n");
        gvar().warned_settings.clear();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(load());
        ASSERT_TRUE(load());  // a second load in the same run says nothing more
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(gvar().gi_prt_len, c.width);
        if (c.width == 40)
            EXPECT_EQ(err, tollmere::gbk_to_utf8(std::string("tollmere: 警告: Ormbelv4.ini [pos] prt_len=") + c.value +
                                       "超出范围,改用行宽40\n"));
        else
            EXPECT_EQ(err, "");
    }
}

// A host's load with a settings file or device map it cannot use fails with the one line that
// names the file; no built-in setting or default device stands in for what the site wrote.
TEST_F(SettingsLoad, AStartUpFileThatCannotBeUsedFailsTheLoad) {
    const std::string settings = ctx.dir.path().string() + "/Ormbelv4.ini";
    const std::string devices = (ctx.dir.path() / "devices.d").string();
    const testing_support::ScopedEnv device_map("TOLLMERE_DEVICES");
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string text;
    } cases[] = {
        {"settings folder", [&] { std::filesystem::create_directories(settings); },
         "设置文件 " + settings + " 无法读取: Is a directory"},
        {"device map folder",
         [&] {
             std::filesystem::remove(settings);
             write_ini("printer=COM2\r\n");
             std::filesystem::create_directories(devices);
             device_map.set(devices);
             // The map is read where the ports take it, when gefunc is made.
             ctx.g.create_gefunc();
         },
         "设备映射文件 " + devices + " 无法读取: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        gvar().gs_printer = "unset";
        EXPECT_FALSE(load());
        EXPECT_EQ(gvar().gs_printer, "unset");
        ASSERT_FALSE(box_texts().empty());
        EXPECT_EQ(box_texts().back(), c.text);
    }
}

// A host's load reads the site files by the rules of the executable's: of a key written twice
// in the settings file or the device map the last line counts, and each is said once.
TEST_F(SettingsLoad, ARepeatedKeyCountsItsLastLineAndIsSaid) {
    const testing_support::ScopedEnv device_map("TOLLMERE_DEVICES");
    const std::string devices = ctx.dir.write("devices.ini", "[ports]\nCOM1=/dev/null\nCOM1=" +
                                                                  (ctx.dir / "com1.prn").string() + "\n").string();
    device_map.set(devices);
    ctx.g.create_gefunc();  // the ports take the map when gefunc is made
    write_ini("printer=COM2\r\nprt_len=32\r\nprinter=COM3\r\n");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(load());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              tollmere::gbk_to_utf8("tollmere: 警告: 设备映射文件 " + devices +
                                    " [ports] COM1写了2次(第2,3行),以最后的第3行为准\n"
                                    "tollmere: 警告: 设置文件 " + ctx.dir.path().string() +
                                    "/Ormbelv4.ini [pos] printer写了2次(第2,4行),以最后的第4行为准\n"));
    EXPECT_EQ(gvar().gs_printer, "COM3");
    EXPECT_EQ(gvar().gi_prt_len, 32);
    EXPECT_EQ(ctx.g.efunc().platform().devices.port_path("COM1"), (ctx.dir / "com1.prn").string());
    EXPECT_TRUE(ctx.boxes.boxes().empty());
}

TEST_F(SettingsLoad, SecondLoadRereadsIniAndReplacesLineBuffer) {
    write_ini("printer=COM2\r\n");
    ASSERT_TRUE(load());
    ASSERT_EQ(gvar().gds_printfile->insert_row(), 1);  // the buffer holds a line
    write_ini("printer=COM3\r\n");
    ASSERT_TRUE(load());
    EXPECT_EQ(gvar().gs_printer, "COM3");
    ASSERT_NE(gvar().gds_printfile, nullptr);
    EXPECT_EQ(gvar().gds_printfile->row_count(), 0);
}

// A host links the library and follows the README: context, connect, globals, ini, load. It
// registers no layouts, yet the printer-driver route has its line buffer, registered once.
TEST(HostRecipe, TheLineBufferHasItsLayout) {
    frame_test::FrameContext ctx(true);
    ctx.connect();
    ctx.g.create_gvar();
    ctx.g.create_gfunc();
    ctx.g.create_gefunc();
    ctx.g.gvar->initfile = ctx.dir.path().string() + "\\Ormbelv4.ini";
    ASSERT_TRUE(ctx.g.gfunc->of_default_global_var());
    ASSERT_TRUE(ctx.g.gfunc->of_default_global_var());
    EXPECT_EQ(ctx.g.gvar->gds_printfile->insert_row(), 1);
    EXPECT_EQ(ctx.g.gvar->gds_printfile->set_item(1, "print_string", "line"), 1);
    EXPECT_EQ(ctx.runtime.layouts().library_list(), "installation");
}

TEST_F(SettingsLoad, BusinessParameters) {
    struct Case {
        const char* manage;
        const char* salesunit;
        bool want_manage;
        bool want_salesunit;
    };
    const Case cases[] = {{"0", "1", false, false}, {"1", "1", true, true}, {"1", "0", true, false},
                          {"2", "1", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.manage) + "/" + c.salesunit);
        if (ctx.g.sqlca.connected()) {
            EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        }
        ctx.peek.exec(std::string("update mesk_sys_parameter set vch_value = '") + c.manage +
                      "' where vch_parameter = 'sys_store_manage';" +
                      "update mesk_sys_parameter set vch_value = '" + c.salesunit +
                      "' where vch_parameter = 'sys_store_salesunit';"
                      "update mesk_sys_parameter set vch_value = NULL where vch_parameter = 'sys_business_mode';"
                      "update mesk_sys_parameter set vch_value = '3x' where vch_parameter = 'sys_business_type';");
        ASSERT_TRUE(load());
        EXPECT_EQ(gvar().gb_store_manage, c.want_manage);
        EXPECT_EQ(gvar().gb_store_salesunit, c.want_salesunit);
        EXPECT_TRUE(gvar().gi_business_mode.is_null());  // a NULL parameter stays NULL
        EXPECT_EQ(gvar().gi_business_type, Nullable<std::int16_t>(std::int16_t(0)));
    }
}

struct RoleCase {
    Text chain;
    const char* role;  // nullptr: no Is_Distributed row; "<null>": a NULL value
    const char* refusal;
    Text chain_after;
};

void PrintTo(const RoleCase& c, std::ostream* os) {
    *os << "chain_" << (c.chain.is_null() ? "null" : c.chain.value().empty() ? "empty" : c.chain.value()) << "_role_"
        << (!c.role ? "none" : std::string(c.role) == "<null>" ? "null" : c.role);
}

class RoleCheck : public SettingsLoad, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(RoleCheck, RefusesOrContinues) {
    const RoleCase& c = GetParam();
    ctx.peek.exec("delete from t_sys_system");
    if (c.role)
        ctx.peek.exec(std::string("insert into t_sys_system values ('Is_Distributed', 'r', ") +
                      (std::string(c.role) == "<null>" ? "NULL" : "'" + std::string(c.role) + "'") + ")");
    ctx.g.gs_chain = c.chain;
    write_ini("printer=COM4\r\n");
    const bool loaded = load();
    EXPECT_EQ(gvar().gs_printer, "COM4");  // set before the check either way
    EXPECT_EQ(ctx.g.gs_chain, c.chain_after);
    if (c.refusal) {
        EXPECT_FALSE(loaded);
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.refusal});
        // Nothing after the refusal point ran.
        EXPECT_EQ(gvar().gs_branchno, Text(""));
        EXPECT_FALSE(gvar().gb_store_manage);
    } else {
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(ctx.boxes.boxes().empty());
        EXPECT_EQ(gvar().gs_branchno, Text("0101"));
    }
}

const Text kNull;
INSTANTIATE_TEST_SUITE_P(
    Table, RoleCheck,
    ::testing::Values(RoleCase{Text(""), "1", "总部数据库，不允许运行分店系统！", Text("")},
                      RoleCase{Text(""), "3", "配送中心数据库，不允许运行分店系统！", Text("")},
                      RoleCase{Text(""), "2", nullptr, Text("2")},
                      RoleCase{Text(""), "<null>", nullptr, Text("0")},
                      RoleCase{Text(""), nullptr, nullptr, Text("")},
                      RoleCase{Text("1"), "0", "分店数据库，不允许运行总店系统！", Text("1")},
                      RoleCase{Text("1"), nullptr, "分店数据库，不允许运行总店系统！", Text("1")},
                      RoleCase{Text("1"), "1", nullptr, Text("1")},
                      RoleCase{Text("3"), "1", "当前连接的数据库不是配送中心数据库，操作禁止！", Text("3")},
                      RoleCase{Text("3"), "3", nullptr, Text("3")},
                      RoleCase{Text("0"), "1", nullptr, Text("0")},
                      RoleCase{kNull, "1", nullptr, kNull}),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

struct BranchCase {
    Nullable<bool> hq;
    Text chain;
    Text branchno;        // after the load
    const char* refusal;  // nullptr: the load returns true
};

void PrintTo(const BranchCase& c, std::ostream* os) {
    *os << "hq_" << (c.hq.is_null() ? "null" : c.hq.value() ? "true" : "false") << "_chain_"
        << (c.chain.is_null() ? "null" : c.chain.value());
}

class BranchCode : public SettingsLoad, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(BranchCode, EmptyCompanyTable) {
    const BranchCase& c = GetParam();
    ctx.peek.exec("delete from mesk_sys_company; delete from t_sys_system");
    ctx.g.gb_hq = c.hq;
    ctx.g.gs_chain = c.chain;
    EXPECT_EQ(load(), c.refusal == nullptr);
    EXPECT_EQ(gvar().gs_branchno, c.branchno);
    if (c.refusal)
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.refusal});
    else
        EXPECT_TRUE(ctx.boxes.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BranchCode,
                         ::testing::Values(BranchCase{false, Text("0"), Text("NONE"), nullptr},
                                           BranchCase{false, Text("2"), Text(""), "获取分店编码失败！"},
                                           BranchCase{Nullable<bool>(), Text("2"), Text(""), "获取分店编码失败！"},
                                           BranchCase{false, kNull, Text(""), "获取分店编码失败！"},
                                           BranchCase{true, Text("2"), Text("0000"), nullptr}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST_F(SettingsLoad, NullsAndMissingRowsKeepTheirMeaningAndFailedReadsAreSaid) {
    ctx.peek.exec("update mesk_sys_company set ch_branchno = NULL");
    // A parameter without a row takes its default in silence.
    ctx.peek.exec("delete from mesk_sys_parameter where vch_parameter = 'sys_business_mode'");
    ASSERT_TRUE(load());
    EXPECT_TRUE(gvar().gs_branchno.is_null());
    EXPECT_EQ(gvar().gi_business_mode, Nullable<std::int16_t>(std::int16_t(1)));
    EXPECT_TRUE(ctx.boxes.boxes().empty());
    ASSERT_TRUE(ctx.g.sqlca.connected());
    EXPECT_EQ(ctx.g.sqlca.commit(), 0);

    // Failures a database can really hold, on a live connection: a second company record, and
    // no company, parameter or system table at all. Each read that fails says so once, with
    // the database's own text after the message, and start-up reads on no default in its
    // place (in the order of the reads: the role, the branch code, the parameters last).
    const struct {
        const char* change;
        const char* text;
    } cases[] = {
        {"drop table mesk_sys_parameter", "读取系统参数失败！\nsys_business_mode: no such table: mesk_sys_parameter"},
        {"insert into mesk_sys_company values ('0102')", "获取分店编码失败！\n单行查询返回了多行"},
        {"drop table mesk_sys_company", "获取分店编码失败！\nno such table: mesk_sys_company"},
        {"drop table t_sys_system", "读取数据库类型失败！\nno such table: t_sys_system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ctx.peek.exec(c.change);
        ctx.boxes.clear();
        EXPECT_FALSE(load());
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(ctx.g.sqlca.rollback().ok());
    }
}

// Every database operation of the load failed in turn: each run loads whole or says why with
// the database's text, and leaves no transaction open either way.
TEST_F(SettingsLoad, EveryFailedOperationIsSaidAndLeavesNoTransactionOpen) {
    auto plan = std::make_shared<runtime_test::FaultPlan>();
    auto run = [&](long fail_at) {
        if (ctx.g.sqlca.connected()) {
            EXPECT_TRUE(ctx.g.sqlca.disconnect().ok());
        }
        *plan = runtime_test::FaultPlan{};
        plan->fail_at = fail_at;
        frame_test::use_database(ctx.g.sqlca, ctx.database);
        EXPECT_TRUE(ctx.g.sqlca.connect(std::make_unique<runtime_test::FaultySqlBackend>(ctx.clock, plan)).ok());
        ctx.boxes.clear();
        const bool loaded = ctx.g.gfunc->of_default_global_var();
        EXPECT_FALSE(ctx.g.sqlca.in_transaction());
        return loaded;
    };
    ASSERT_TRUE(run(0));
    const long operations = plan->operations;
    ASSERT_GT(operations, 0);
    for (long n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        EXPECT_FALSE(run(n));
        const std::vector<std::string> texts = box_texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(runtime_test::kInjectedFault), std::string::npos) << tollmere::gbk_to_utf8(texts[0]);
    }
}

}  // namespace
