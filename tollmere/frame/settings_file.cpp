/*
 * Fixes the settings file at start-up as Ormbelv4.ini in the current directory and answers later
 * lookups for its path, a start-up problem and its contents. place_settings_in_start_folder must
 * run first: it sets gs_apppath, the text initfile and a remembered place holding that text, the
 * native path and a problem message. Later lookups use the remembered native path only while
 * initfile still equals the remembered text. If initfile has changed, the path is taken from
 * initfile's text and no problem is reported. read_settings_file loads the file again on every
 * call.
 */
#include "tollmere/frame/settings_file.h"

#include <system_error>

#include "tollmere/base/file_path.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

const char* const kSettingsFileName = "Ormbelv4.ini";

// The kernel still names a current directory that was removed, with " (deleted)" after it.
std::filesystem::path removed_current_directory() {
    std::error_code ec;
    // If the link cannot be read, ec is set and the name is empty, so the folder is an empty path.
    std::string name = std::filesystem::read_symlink("/proc/self/cwd", ec).string();
    const std::string removed = " (deleted)";
    if (name.ends_with(removed)) name.erase(name.size() - removed.size());
    return name;
}

}  // namespace

void place_settings_in_start_folder(n_global& gvar) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::current_path(ec);
    std::string problem;
    if (ec) {
        // The folder is still used, recovered from the kernel's link, and the problem text records
        // why.
        folder = removed_current_directory();
        problem = "启动时的当前目录已不存在";
    }
    gvar.gs_apppath = path_text(folder);
    // The text uses the runtime's backslash, while the remembered place joins the native path with
    // the platform's separator.
    gvar.initfile = gvar.gs_apppath + "\\" + kSettingsFileName;
    gvar.initfile_place = {gvar.initfile, folder / kSettingsFileName, problem};
}

namespace {

// Start-up's place, while initfile still names it.
const SettingsFilePlace* current_place(const n_global& gvar) {
    const SettingsFilePlace& place = gvar.initfile_place;
    // An empty text never counts as a match, so the place has no effect before start-up has set
    // it.
    return !place.text.empty() && place.text == gvar.initfile ? &place : nullptr;
}

}  // namespace

std::filesystem::path settings_file(const n_global& gvar) {
    const SettingsFilePlace* place = current_place(gvar);
    // A changed initfile is converted from its own text instead of using the folder found at
    // start-up.
    return place ? place->path : native_path(gvar.initfile);
}

std::string settings_file_problem(const n_global& gvar) {
    const SettingsFilePlace* place = current_place(gvar);
    return place ? place->problem : std::string();
}

IniFile read_settings_file(const n_global& gvar) { return load_ini_file(settings_file(gvar)); }

}  // namespace tollmere
