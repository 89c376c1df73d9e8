#include "tollmere/frame/site_files.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/frame/settings_file.h"
#include "tollmere/system/device_map.h"

namespace tollmere {

namespace {

// File names are bytes: only the ASCII letters have a case here.
std::string ascii_lower(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// An entry of the file's folder whose name differs from the file's in ASCII letter case alone
// (the first in name order when there are several); nothing when there is none.
std::optional<std::filesystem::path> name_in_other_case(const std::filesystem::path& file) {
    const std::string wanted = ascii_lower(file.filename().string());
    std::optional<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::filesystem::path name = it->path().filename();
        if (ascii_lower(name.string()) == wanted && (!found || name < found->filename()))
            found = file.parent_path() / name;
    }
    return found;
}

}  // namespace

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

    std::filesystem::path file = settings_file(gvar);
    if (const std::string problem = settings_file_problem(gvar); !problem.empty()) {
        site.refusal = "设置文件 " + path_text(file) + " 无法读取: " + problem;
        return site;
    }
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
        // A file copied from a system whose names ignore case keeps the case it had there; it is
        // the site's settings all the same, read and said, and the later reads take it too.
        const std::optional<std::filesystem::path> other = name_in_other_case(file);
        if (!other) return site;
        warn_site_file(gvar, "设置文件 " + path_text(file) + " 不存在,读取文件名大小写不同的" + path_text(*other));
        gvar.initfile_place = {gvar.initfile, *other, ""};
        file = *other;
    }
    NamedIniFile named = read_named_ini(file, "设置文件", "pos", IniFile::Charset::Gbk, SectionNeed::Optional);
    for (const std::string& warning : named.warnings) warn_site_file(gvar, warning);
    site.settings = std::move(named.ini);
    site.refusal = std::move(named.refusal);
    return site;
}

}  // namespace tollmere
