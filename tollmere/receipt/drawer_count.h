// The count of cash-drawer openings per cashier and day, kept in a dBase III file that any
// dBase reader opens (columns oper_date "yyyy-mm-dd", cashier_id, open_number, other1), whatever
// the file's name. Each count reads the whole file and writes it whole under a lock every
// account that may write the file can take, and the new file takes the old one's place only
// once it is whole and on disk, so two counts never lose one another and a full disk or a crash
// never costs a count already made (the temporaries a killed process left are removed by the
// next count). Where the folder takes no new file but the file itself is writable, the count is
// written over the file, the old bytes put back when that fails. A file that is damaged, of
// other fields, not dBase at all, not a regular file or read-only is left byte for byte as it
// is and nothing is counted; a count that is not made says why in one stderr line.
// Cashier ids are matched as the file stores them: they end at a NUL byte, trailing blanks do
// not count, and a long id is cut to the field at a whole character, so one cashier keeps one
// row a day.
#pragma once

#include <string>

#include "tollmere/base/clock.h"
#include "tollmere/datawindow/layout_registry.h"
#include "tollmere/layouts/installation_layouts.h"

namespace tollmere {

enum class CountResult {
    Counted,
    Unreadable,  // the file exists but cannot be read: left untouched
    Unwritable,  // the new file could not be written or put in place: the old one stays
};

// Adds one to `cashier`'s count for the clock's day in the file `gbk_path`, making the file
// when it is missing; the file's header carries the date of the save. A symbolic link is
// followed, and the file keeps its mode, owner and group.
CountResult add_drawer_opening(const LayoutRegistry& layouts, const Clock& clock, const std::string& gbk_path,
                               const std::string& cashier);

}  // namespace tollmere
