#include "tollmere/frame/gf_get_sysparm.h"

#include "tollmere/frame/globals.h"

namespace tollmere {

Text gf_get_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default) {
    Text ls_value = Text(std::string());
    Transaction& sqlca = globals.sqlca;
    sqlca.select_into("Select vch_value from mesk_sys_parameter where vch_parameter = ?", {Value(as_parameter)},
                      {Into(ls_value)});
    // Only "no row" means the default: a stored NULL is a value of its own.
    if (sqlca.SQLNRows == 0) ls_value = as_default;
    return ls_value;
}

}  // namespace tollmere
