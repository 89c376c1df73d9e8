#include "tollmere/frame/site_files.h"

#include <filesystem>
#include <iostream>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/system/device_map.h"

namespace tollmere {

void warn_site_file(n_global& gvar, const std::string& warning) {
    if (warning.empty() || !gvar.warned_settings.insert(warning).second) return;
    std::cerr << gbk_to_utf8("tollmere: 警告: " + warning) << std::endl;
}

SiteFiles read_site_files(Globals& g) {
    n_global& gvar = g.var();
    SiteFiles site;
    const DeviceMap& devices = g.efunc().platform().devices;
    if (!devices.read_error().empty()) {
        site.refusal = devices.read_error();
        return site;
    }
    for (const std::string& warning : devices.warnings()) warn_site_file(gvar, warning);

    const std::filesystem::path file = native_path(gvar.initfile);
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return site;
    NamedIniFile named = read_named_ini(file, "设置文件", "pos", IniFile::Charset::Gbk, SectionNeed::Optional);
    for (const std::string& warning : named.warnings) warn_site_file(gvar, warning);
    site.settings = std::move(named.ini);
    site.refusal = std::move(named.refusal);
    return site;
}

}  // namespace tollmere
