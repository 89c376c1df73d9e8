#include "tollmere/bill/slip_layout_edit.h"

#include <iostream>

#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/datastore.h"

namespace tollmere {

void edit_slip_layout(DataStore& slip, const std::string& statement) {
    const std::string error = slip.modify(statement);
    if (error.empty()) return;
    std::cerr << "tollmere: the slip goes on without the layout edit \"" << gbk_to_utf8(statement)
              << "\": " << gbk_to_utf8(error) << std::endl;
}

}  // namespace tollmere
