/*
 * Splits a tab-separated object list into names in one of two ways: EveryField cuts at every tab
 * with find and substr, and SortScan repeats the header sort's 1-based pos, left and mid scan.
 */
#include "tollmere/grid/object_list.h"

#include "tollmere/base/text.h"

namespace tollmere {

std::vector<std::string> object_names(const std::string& list, ObjectListReading reading) {
    std::vector<std::string> names;
    if (reading == ObjectListReading::EveryField) {
        for (std::size_t start = 0;;) {
            const std::size_t tab = list.find('\t', start);
            if (tab == std::string::npos) {
                names.push_back(list.substr(start));
                return names;
            }
            names.push_back(list.substr(start, tab - start));
            start = tab + 1;
        }
    }
    // Byte positions as the sort has always counted them (1-based, pos 0 for no tab).
    std::string rest = list;
    while (pos(rest, "\t") > 0 || !trim(rest).empty()) {
        long length = pos(rest, "\t") - 1;
        // With no tab, or with a tab first, the name is as long as the trimmed rest. For "a\t b",
        // the second pass finds no tab in " b", takes length 1 and gives " ".
        if (length < 1) length = len(trim(rest));
        names.push_back(left(rest, length));
        rest = mid(rest, length + 2);
    }
    return names;
}

}  // namespace tollmere
