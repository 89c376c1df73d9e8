// The files a site names for start-up besides the registry: the device map ($TOLLMERE_DEVICES)
// and the settings file gvar.initfile, each read once. Either one, named but unreadable, and a
// device map without [ports], refuses start-up instead of letting a default device or the
// built-in settings stand in for it. A settings file that is not there, or has no [pos], gives
// the built-in settings: they are its defaults.
#pragma once

#include <string>

#include "tollmere/base/ini_file.h"

namespace tollmere {

class Globals;
struct n_global;

struct SiteFiles {
    // The settings file as read, empty when it is not there.
    IniFile settings;
    // "" when both can be used; else the one line (GBK) naming the file and why not.
    std::string refusal;
};

// Reads the settings file and checks the device map that gefunc's ports were given (so neither
// is read twice). What either file holds but is not read as written is said in stderr lines,
// each once per run.
SiteFiles read_site_files(Globals& g);

// The same stderr line for any start-up file (the registry's too), once per run.
void warn_site_file(n_global& gvar, const std::string& warning);

}  // namespace tollmere
