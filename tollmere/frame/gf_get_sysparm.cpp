#include "tollmere/frame/gf_get_sysparm.h"

#include "tollmere/frame/globals.h"

namespace tollmere {

SysparmRead gf_get_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default) {
    Text ls_value = Text(std::string());
    SqlResult read = globals.sqlca.select_into("Select vch_value from mesk_sys_parameter where vch_parameter = ?",
                                               {Value(as_parameter)}, {Into(ls_value)});
    // Only a found row gives its value: a stored NULL is a value of its own.
    if (!read.ok()) ls_value = as_default;
    return {ls_value, std::move(read)};
}

}  // namespace tollmere
