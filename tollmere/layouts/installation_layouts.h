// The layouts the library names but does not hold: the installation provides them on the
// library search list. This is the installation's default library; a host or an override
// library that stands earlier on the list replaces any of them by name.
#pragma once

#include "tollmere/datawindow/layout.h"
#include "tollmere/datawindow/layout_registry.h"

namespace tollmere {

inline constexpr const char* kInstallationLibrary = "installation";
inline constexpr const char* kPrintStringLayout = "retail_d_printstring";
inline constexpr const char* kOpenDrawerLayout = "retail_d_opendrawer_number";

// The line buffer of the printer-driver route: one text column, print_string.
Layout print_string_layout();
// The drawer-opening count: oper_date "yyyy-mm-dd", cashier_id, open_number, other1.
Layout open_drawer_layout();

// Puts both layouts into the installation's library, which joins the end of the search list.
void add_installation_layouts(LayoutRegistry& layouts);

}  // namespace tollmere
