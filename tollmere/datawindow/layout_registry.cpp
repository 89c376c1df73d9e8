/*
 * Keeps each library's layouts in a map keyed by the lower-cased library name, plus a separate
 * search list of names as given. add fills both, find walks the list and looks each name up in the
 * map, and set_library_list replaces only the list. Layouts of a library dropped from the list
 * therefore stay stored but are never found.
 */
#include "tollmere/datawindow/layout_registry.h"

#include "tollmere/base/text.h"

namespace tollmere {

void LayoutRegistry::add(const std::string& library, Layout layout) {
    std::string key = lower(trim(library));
    bool listed = false;
    for (const std::string& l : list_) listed = listed || lower(l) == key;
    if (!listed && libraries_.find(key) == libraries_.end()) list_.push_back(trim(library));
    auto& layouts = libraries_[key];
    for (Layout& existing : layouts) {
        // A layout of the same name in any case is replaced where it stands, so its position in
        // the library does not change.
        if (lower(existing.name) == lower(layout.name)) {
            existing = std::move(layout);
            return;
        }
    }
    layouts.push_back(std::move(layout));
}

const Layout* LayoutRegistry::find(const std::string& name) const {
    std::string wanted = lower(trim(name));
    for (const std::string& library : list_) {
        auto it = libraries_.find(lower(library));
        if (it == libraries_.end()) continue;
        for (const Layout& layout : it->second)
            if (lower(layout.name) == wanted) return &layout;
    }
    return nullptr;
}

std::string LayoutRegistry::library_list() const {
    std::string out;
    for (const std::string& l : list_) out += (out.empty() ? "" : ",") + l;
    return out;
}

int LayoutRegistry::set_library_list(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Splits at each comma and trims each piece, so " a , ,b" gives a and b; "" or ",," gives no
    // names, which returns -1 and leaves the old list in place.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::string name = trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) names.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (names.empty()) return -1;
    list_ = std::move(names);
    return 1;
}

}  // namespace tollmere
