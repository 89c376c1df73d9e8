// Where the settings file of a run is on the file system. gvar.initfile is GBK text, as the
// library and its hosts write file names, and a start folder whose name that text cannot carry (a
// character GBK lacks, GBK bytes unpacked from a Windows archive, a "\" in a name) would send a
// read of it to another file or to none: start-up keeps the file by its real bytes beside the text
// it wrote, and every read of the settings goes through settings_file(), which takes those bytes
// for as long as initfile still holds that text (a host that sets initfile gets what it wrote).
#pragma once

#include <filesystem>
#include <string>

#include "tollmere/base/ini_file.h"

namespace tollmere {

struct n_global;

struct SettingsFilePlace {
    std::string text;            // the initfile it stands for; "" for none
    std::filesystem::path path;  // the file by the real bytes of its folder's name
    std::string problem;         // why the file cannot be reached there (GBK), "" when it can
};

// Start-up's settings file: Ormbelv4.ini in the current directory at start, into gs_apppath,
// initfile and the place beside them. A current directory that no longer exists (removed while
// the program was being started) leaves the place with its problem.
void place_settings_in_start_folder(n_global& gvar);

// The file gvar.initfile names, by the real bytes of its folder's name where start-up found it.
std::filesystem::path settings_file(const n_global& gvar);

// Why that file cannot be reached ("" when it can): start-up's own problem with its folder.
std::string settings_file_problem(const n_global& gvar);

// The settings file read afresh, so an edit shows at the next read; empty when it cannot be read.
IniFile read_settings_file(const n_global& gvar);

}  // namespace tollmere
