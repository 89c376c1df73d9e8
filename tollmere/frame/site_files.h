// The files a site names for start-up besides the registry: the device map ($TOLLMERE_DEVICES)
// and the settings file gvar.initfile. Either one, named but unusable (unreadable, or without
// the section the library reads), refuses start-up instead of letting a default device or the
// built-in settings stand in for it. A settings file that is not there at all keeps the
// built-in settings, as it always has.
#pragma once

#include <string>

namespace tollmere {

struct n_global;

// "" when both can be used; else the one line (GBK) naming the file and why not. A file with keys
// outside any section says so in one stderr line, once per run.
std::string site_files_refusal(n_global& gvar);

// The same stderr line for any start-up file (the registry's too), once per run.
void warn_site_file(n_global& gvar, const std::string& warning);

}  // namespace tollmere
