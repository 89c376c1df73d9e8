#include "tollmere/frame/gf_get_sysparm.h"

#include <string>
#include <vector>

#include "tollmere/database/reads_for_host.h"
#include "tollmere/frame/globals.h"

namespace tollmere {

SysparmRead read_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default) {
    Transaction& sqlca = globals.sqlca;
    std::vector<std::vector<Value>> rows;
    SqlResult read = sqlca.query("Select top 2 vch_value from mesk_sys_parameter where vch_parameter = ?",
                                 {Value(as_parameter)}, rows);
    // The table has no key, so a parameter can have several rows, and none of them is "the
    // first" in any order the database keeps: rather than a figure that depends on how rows
    // happen to lie, the read fails and names the parameter and the fix.
    if (read.ok() && rows.empty())
        read = sqlca.note_no_row();
    else if (read.ok() && rows.size() > 1)
        read = sqlca.note_failure("系统参数" + as_parameter.value_or("") +
                                  "在mesk_sys_parameter中有多行,请删除多余的行,只保留一行");
    else if (read.ok())
        read = sqlca.note_success(1);
    // Only a found row gives its value: a stored NULL is a value of its own.
    const Text value = read.ok() ? Into::convert<std::string>(rows.front().front()) : as_default;
    return {value, std::move(read)};
}

SysparmRead gf_get_sysparm(Globals& globals, const Text& as_parameter, const Text& as_default) {
    const ReadsForHost reads(globals.sqlca);
    return read_sysparm(globals, as_parameter, as_default);
}

}  // namespace tollmere
