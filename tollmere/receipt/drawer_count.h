// The count of cash-drawer openings per cashier and day, kept in a dBase III file that any
// dBase reader opens (columns oper_date "yyyy-mm-dd", cashier_id, open_number, other1). Each
// count reads the whole file and writes it whole under a lock, through a temporary file renamed
// over the old one, so two counts never lose one another and a crash never leaves half a file
// (the temporaries a killed process left are removed by the next count).
// An existing file that cannot be read is left as it is and nothing is counted.
#pragma once

#include <string>

#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/runtime/layout_registry.h"

namespace tollmere {

enum class CountResult {
    Counted,
    Unreadable,  // the file exists but cannot be read: left untouched
    Unwritable,  // the new file could not be written or put in place: the old one stays
};

// Adds one to `cashier`'s count for `today` ("yyyy-mm-dd") in the file `gbk_path`, making the
// file when it is missing.
CountResult add_drawer_opening(const LayoutRegistry& layouts, const std::string& gbk_path,
                               const std::string& cashier, const std::string& today);

}  // namespace tollmere
