// The settings load of n_func: section "pos" of the INI file into gvar, the database-role
// check, the branch code and the business parameters; a transaction its reads began ends with it.
#include <algorithm>
#include <string>

#include "tollmere/base/ini_file.h"
#include "tollmere/base/text.h"
#include "tollmere/database/reads_for_host.h"
#include "tollmere/frame/gf_get_sysparm.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/setting_limits.h"
#include "tollmere/frame/site_files.h"
#include "tollmere/layouts/installation_layouts.h"

namespace tollmere {

namespace {


// The refusal of the role check, or nullptr when the running system may use this database.
const char* role_refusal(Text& gs_chain, const std::string& role) {
    if (equals(gs_chain, Text(std::string()))) {
        if (role == "1") return "总部数据库，不允许运行分店系统！";
        if (role == "3") return "配送中心数据库，不允许运行分店系统！";
        gs_chain = role;  // a branch system takes over the database's role
        return nullptr;
    }
    if (equals(gs_chain, Text(std::string("1"))) && role != "1") return "分店数据库，不允许运行总店系统！";
    if (equals(gs_chain, Text(std::string("3"))) && role != "3")
        return "当前连接的数据库不是配送中心数据库，操作禁止！";
    return nullptr;
}

// Start-up stops here: the message says why, and the caller gets false.
bool stop(Globals& g, const std::string& text) {
    g.runtime().message_box(g.var().appname, text, Icon::StopSign);
    return false;
}

// Section "pos" of the INI file, each key with its default, and the settings that have none.
// One read of the file for all of them, so they all come from the same version of it.
void read_pos_settings(n_global& gvar, const IniFile& settings) {
    auto pos_key = [&](const char* key, const char* fallback) {
        return settings.read_text("pos", key, fallback);
    };
    gvar.gs_printflag = pos_key("printflag", "9");
    gvar.gs_printertype = pos_key("printertype", "IBM 4614(SureOne)系列");
    gvar.gs_printer = pos_key("printer", "COM1");
    gvar.gs_title = pos_key("title", "");
    gvar.gs_footer = pos_key("footer", "");
    gvar.gi_emptyline = to_integer(pos_key("emptyline", "6"));
    gvar.gs_footinfo = "";
    gvar.gs_prt_option = "1000";
    gvar.gs_header_large = pos_key("header_lager", "1");
    gvar.gs_detail_large = pos_key("detail_lager", "0");
    gvar.gs_postype = "other";
    gvar.gb_studyflag = false;
    gvar.gs_custdisp_type = pos_key("custdisp_type", "NONE");
    gvar.gs_custdisp = pos_key("custdisp_port", "NONE");
    // A model may be configured with its port in brackets: WINCOR BA63[COM5].
    if (auto bracket = find_whole(gvar.gs_custdisp_type, "["); bracket != std::string::npos)
        gvar.gs_custdisp_type = gvar.gs_custdisp_type.substr(0, bracket);
    gvar.gl_open_drawer = 0;
    gvar.gs_drawer = pos_key("drawer", "NONE");
    gvar.gs_drawer_ord = pos_key("drawer_ord", "27,112,0,128,128");
    gvar.gs_opendrawerfile = "opendrawer.dbf";
    gvar.gi_prt_len = line_width_setting(gvar, settings);
    gvar.gs_cut = pos_key("cutpaper", "1");
    gvar.gs_hz = pos_key("HZ", "1");
}

// The print file's DataStore over its layout. A host that links the library has registered no
// installation of its own: the layouts the library names join the end of the search list
// once, behind anything the host put there.
void open_print_file(n_global& gvar, Runtime& runtime) {
    const auto& libraries = runtime.layouts().libraries();
    if (std::find(libraries.begin(), libraries.end(), kInstallationLibrary) == libraries.end())
        add_installation_layouts(runtime.layouts());
    gvar.gds_printfile = std::make_unique<DataStore>();
    // The installation's library is on the list now, so the layout is always found (a library
    // ahead of it can only replace it).
    (void)gvar.gds_printfile->set_dataobject(runtime.layouts(), kPrintStringLayout);
}

// The role check: false, after its message, when the running system may not use this database
// or its role could not be read (a database without a role row is a branch's).
bool database_role_allowed(Globals& g) {
    Text role = Text(std::string());
    const SqlResult read = g.sqlca.select_into(
        "select sys_var_value from t_sys_system where sys_var_id ='Is_Distributed' ", {}, {Into(role)});
    if (read.failed()) return stop(g, "读取数据库类型失败！\n" + read.error);
    if (role.is_null()) role = std::string("0");
    if (const char* refusal = role_refusal(g.gs_chain, role.value())) return stop(g, refusal);
    return true;
}

// The branch code of the company row; false, after its message, when there is none to use.
bool read_branch_code(Globals& g) {
    n_global& gvar = g.var();
    const SqlResult read =
        g.sqlca.select_into("Select ch_branchno from mesk_sys_company ", {}, {Into(gvar.gs_branchno)});
    if (read.failed()) return stop(g, "获取分店编码失败！\n" + read.error);
    if (read.rows == 0) {
        if (is_true(g.gb_hq))
            gvar.gs_branchno = std::string("0000");
        else if (equals(g.gs_chain, Text(std::string("0"))))
            gvar.gs_branchno = std::string("NONE");
        else
            return stop(g, "获取分店编码失败！");
    }
    return true;
}

// The business parameters, each with its default when it has no row; false, after one message
// naming the parameter, when one could not be read: running on a default the database may
// contradict would settle bills by the wrong rules.
bool read_business_parameters(Globals& g) {
    n_global& gvar = g.var();
    std::string unread;
    auto parameter = [&](const char* key, const char* fallback) {
        SysparmRead got = read_sysparm(g, Text(std::string(key)), Text(std::string(fallback)));
        if (got.read.failed() && unread.empty()) unread = std::string(key) + ": " + got.read.error;
        return got.value;
    };
    gvar.gi_business_mode = to_integer(parameter("sys_business_mode", "1"));
    gvar.gi_business_type = to_integer(parameter("sys_business_type", "1"));
    gvar.gb_store_manage = equals(parameter("sys_store_manage", "1"), Text(std::string("1")));
    gvar.gb_store_salesunit = false;
    if (gvar.gb_store_manage && equals(parameter("sys_store_salesunit", "0"), Text(std::string("1"))))
        gvar.gb_store_salesunit = true;
    return unread.empty() || stop(g, "读取系统参数失败！\n" + unread);
}

}  // namespace

bool n_func::of_default_global_var() {
    // A settings file or device map that cannot be used would leave the built-in settings and
    // this machine's own devices standing in for what the site wrote.
    const SiteFiles site = read_site_files(g_);
    if (!site.refusal.empty()) return stop(g_, site.refusal);
    return of_default_global_var(site.settings);
}

bool n_func::of_default_global_var(const IniFile& settings) {
    // A host loads the settings right after connecting and then works for hours: a read
    // transaction left open here would keep it on the moment of start-up (a file's snapshot,
    // a server's repeatable read) and hold the server's session idle inside it.
    const ReadsForHost reads(g_.sqlca);
    n_global& gvar = g_.var();
    Runtime& runtime = g_.runtime();
    read_pos_settings(gvar, settings);
    open_print_file(gvar, runtime);
    runtime.get_environment(gvar.sysenv);
    of_getcomputername();
    return database_role_allowed(g_) && read_branch_code(g_) && read_business_parameters(g_);
}

}  // namespace tollmere
