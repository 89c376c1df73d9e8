/*
 * Applies one layout statement to a slip; a refusal only goes to stderr.
 */
#include "tollmere/bill/slip_layout_edit.h"

#include <iostream>

#include "tollmere/base/charset.h"
#include "tollmere/datawindow/datastore.h"

namespace tollmere {

void edit_slip_layout(DataStore& slip, const std::string& statement) {
    const std::string error = slip.modify(statement);
    if (error.empty()) return;
    // The GBK text is written to stderr as UTF-8.
    std::cerr << "tollmere: " << gbk_to_utf8("结帐单格式修改\"" + statement + "\"未执行,照常打印:" + error) << std::endl;
}

}  // namespace tollmere
