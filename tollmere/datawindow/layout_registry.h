// The runtime's library search list: layouts live in named libraries, and a lookup by name
// walks the libraries in list order, so a library put first overrides the same name further
// down. A library that is on the list but holds no layouts (or is not known) is passed over.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tollmere/datawindow/layout.h"

namespace tollmere {

class LayoutRegistry {
public:
    // Adds a layout to a library; a library seen for the first time joins the end of the list.
    void add(const std::string& library, Layout layout);
    // The first layout of that name along the list (ASCII case ignored); nullptr when none.
    const Layout* find(const std::string& name) const;

    // The list as the runtime reports it: library names joined by ",".
    std::string library_list() const;
    // Replaces the list by a comma-separated one (blanks around names ignored); 1 on
    // success, -1 for an empty list (which would leave nothing to search).
    int set_library_list(const std::string& list);
    const std::vector<std::string>& libraries() const { return list_; }

private:
    std::vector<std::string> list_;
    std::map<std::string, std::vector<Layout>> libraries_;  // by lower-cased library name
};

}  // namespace tollmere
