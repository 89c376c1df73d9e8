#include "tollmere/frame/site_files.h"

#include <filesystem>
#include <iostream>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/system/device_map.h"

namespace tollmere {

void warn_site_file(n_global& gvar, const std::string& warning) {
    if (warning.empty() || !gvar.warned_settings.insert(warning).second) return;
    std::cerr << gbk_to_utf8("tollmere: 警告: " + warning) << std::endl;
}

std::string site_files_refusal(n_global& gvar) {
    const DeviceMap devices = DeviceMap::from_environment();
    if (!devices.read_error().empty()) return devices.read_error();
    warn_site_file(gvar, devices.warning());

    const std::filesystem::path settings = native_path(gvar.initfile);
    std::error_code ec;
    if (std::filesystem::symlink_status(settings, ec).type() == std::filesystem::file_type::not_found) return {};
    const NamedIniFile named = read_named_ini(settings, "设置文件", "pos", IniFile::Charset::Gbk);
    warn_site_file(gvar, named.warning);
    return named.refusal;
}

}  // namespace tollmere
