/*
 * Builds the installation's default layouts, the print-string line buffer and the drawer-opening
 * count, and registers both under the installation library's name.
 */
#include "tollmere/layouts/installation_layouts.h"

namespace tollmere {

Layout print_string_layout() {
    Layout layout;
    layout.name = kPrintStringLayout;
    layout.columns = {Column{"print_string", ColumnType::Text, 254}};
    return layout;
}

Layout open_drawer_layout() {
    Layout layout;
    layout.name = kOpenDrawerLayout;
    layout.columns = {
        Column{"oper_date", ColumnType::Text, 10},
        Column{"cashier_id", ColumnType::Text, 32},
        Column{"open_number", ColumnType::Long, 10},
        Column{"other1", ColumnType::Text, 20},
    };
    return layout;
}

// Both share one library name, so a library earlier on the search list replaces either one by its
// layout name.
void add_installation_layouts(LayoutRegistry& layouts) {
    layouts.add(kInstallationLibrary, print_string_layout());
    layouts.add(kInstallationLibrary, open_drawer_layout());
}

}  // namespace tollmere
