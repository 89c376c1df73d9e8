#include "tollmere/frame/application.h"

#include "tollmere/layouts/installation_layouts.h"

#include <filesystem>
#include <iostream>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/frame/settings_file.h"
#include "tollmere/frame/site_files.h"

namespace tollmere {

namespace {

// The installation's settings, kept in the registry file beside the connection profile.
const char* const kLogId = "LogId";
const char* const kLogPass = "LogPass";
// Under the installation's key itself: the library put first on the search list.
const char* const kOverrideLibrary = "OverrideLibrary";

// The registry section of the connection profile.
std::string profile_section(const n_global& gvar) { return gvar.regpath + "\\SQLCA"; }

// The database a failed connection was meant for, as the profile names it (never the login).
std::string where(const Transaction& sqlca) {
    const std::string dbms = lower(trim(sqlca.DBMS));
    if (dbms == "postgresql") return "数据库服务器" + sqlca.ServerName + "上的数据库" + sqlca.Database;
    return "数据库文件" + sqlca.Database;
}

}  // namespace

std::string connection_parameters(const std::string& computer_name) {
    std::string host;
    for (char byte : computer_name) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x20 || b == 0x7F || byte == '\'' || byte == '"') continue;
        host += byte;
    }
    return "CommitOnDisconnect='No',PacketSize = 2048,AppName = 'Zozeruzozu',Host='" + host + "'";
}

Application::Application(Runtime& runtime, Registry registry, OpenWindow open_window)
    : name_("tollmere"),
      runtime_(runtime),
      registry_(std::move(registry)),
      open_window_(std::move(open_window)),
      globals_(std::make_unique<Globals>(runtime)) {
    // Run as its own application, the library is its own installation: the layouts it names
    // but does not hold come last on the search list, behind any override library.
    add_installation_layouts(runtime_.layouts());
}

Application::~Application() = default;

bool Application::open(const std::string&) {
    make_globals();
    // Each file read once: the settings load takes the settings as they were checked here.
    SiteFiles site;
    const std::optional<IniFile> registry = usable_site_files(site);
    if (!registry) return false;
    put_override_library_first(*registry);
    if (!connect(*registry)) return false;
    // A refusal of the role check, or a read of the settings that failed, has shown its message;
    // the run goes on all the same.
    globals_->func().of_default_global_var(site.settings);
    // Ends the reads; a refused commit has rolled back, which loses nothing here.
    (void)globals_->sqlca.commit();
    if (open_window_) open_window_(*globals_);
    return true;
}

void Application::make_globals() {
    Globals& g = *globals_;
    // The parameter comes again from the runtime's command-line query, as it always did.
    g.create_gvar();
    n_global& gvar = *g.gvar;
    g.gs_appparm = runtime_.command_parm();
    place_settings_in_start_folder(gvar);
    g.create_gfunc();
    g.create_gefunc();
    g.func().of_getcomputername();
}

void Application::put_override_library_first(const IniFile& registry) {
    if (runtime_.handle() == 0) return;
    const std::string library = registry.read_text(globals_->var().regpath, kOverrideLibrary, "");
    if (!library.empty()) runtime_.set_library_list(library + ", " + runtime_.library_list());
}

std::optional<IniFile> Application::usable_site_files(SiteFiles& site) {
    n_global& gvar = globals_->var();
    // A device map or settings file that was named but cannot be used would otherwise fall back
    // to the defaults in silence: a slip on this machine's own /dev/ttyS0, another printer model.
    site = read_site_files(*globals_);
    if (!site.refusal.empty()) {
        runtime_.message_box(gvar.gs_appname, site.refusal);
        return std::nullopt;
    }
    // Without its profile the connection could only fail with a text that names no file.
    NamedIniFile registry = registry_.read(profile_section(gvar));
    if (!registry.refusal.empty()) {
        runtime_.message_box(gvar.gs_appname, "连接数据库出现异常:" + registry.refusal);
        return std::nullopt;
    }
    for (const std::string& warning : registry.warnings) warn_site_file(gvar, warning);
    // The file holds the password; start-up goes on, but says so where an operator looks.
    if (registry_.readable_by_others())
        std::cerr << gbk_to_utf8("tollmere: 警告: " + path_text(registry_.path()) +
                                 "其他用户可以读取,其中有数据库密码;请设为仅所有者可读(chmod 600)")
                  << std::endl;
    return std::move(registry.ini);
}

bool Application::connect(const IniFile& registry) {
    Globals& g = *globals_;
    n_global& gvar = g.var();
    Transaction& sqlca = g.sqlca;
    const std::string profile = profile_section(gvar);
    auto value = [&](const char* name, std::string& into) {
        if (auto found = registry.find(profile, name)) into = *found;
    };
    value("DBMS", sqlca.DBMS);
    value("Database", sqlca.Database);
    value("ServerName", sqlca.ServerName);
    value(kLogId, sqlca.LogId);
    value(kLogPass, sqlca.LogPass);
    sqlca.AutoCommit = false;
    sqlca.Lock = "RU";
    sqlca.DBParm = connection_parameters(gvar.gs_computer);

    // The engine an empty DBMS stands for is said once, where an operator looks.
    if (trim(sqlca.DBMS).empty())
        std::cerr << "tollmere: " << gbk_to_utf8(path_text(registry_.path()) + "未指定DBMS,使用内嵌数据库SQLite") << std::endl;

    if (runtime_.handle() != 0) g.func().of_delay(2000);

    if (const SqlResult connected = sqlca.connect(); !connected.ok()) {
        runtime_.message_box(gvar.gs_appname, "连接数据库出现异常:" + connected.error + "(" + where(sqlca) +
                                                  ",注册表文件" + path_text(registry_.path()) + ")");
        return false;
    }
    return true;
}

void Application::close() {
    Globals& g = *globals_;
    // The reads of this run are over: a disconnect that fails has nothing left to lose, and
    // nobody is left to tell.
    (void)g.sqlca.disconnect();
    g.gefunc.reset();
    g.gfunc.reset();
    g.gvar.reset();
}

}  // namespace tollmere
