// The terminal-to-printer layouts: d_plane, the settings editor's grid over every row of
// mesk_sys_plane (one row per ordering terminal), and dddw_printer, the drop-down list of
// installed printers for its vch_print column, which the window fills. How the grid shows its
// columns (headers, check box, code tables) is data here, so that every view draws it alike.
#pragma once

#include <string>
#include <vector>

#include "tollmere/datawindow/layout.h"

namespace tollmere {

inline constexpr const char* kPlaneLayout = "d_plane";
inline constexpr const char* kPrinterDropDownLayout = "dddw_printer";

// int_id is the row's number, given by the database and never shown; it identifies the row
// on update and delete. A new row's foreman is "N".
Layout plane_layout();
// One text column, printer; no query.
Layout printer_dropdown_layout();

// A terminal's print method, vch_cdtflag of its row: its slips go to the port of its receipt
// printer or through a printer driver.
inline constexpr const char* kPortMethod = "1";
inline constexpr const char* kDriverMethod = "2";

enum class EditStyle { Edit, CheckBox, CodeTable, PrinterDropDown };

struct CodeEntry {
    const char* display;
    const char* data;
};

struct GridColumn {
    const char* column;  // "" for the computed row number
    const char* header;
    EditStyle style;
    std::vector<CodeEntry> codes;  // CheckBox: checked, then unchecked; CodeTable: the list
    long x;                        // where the column and its header stand, in layout units
    long width;
};

// The grid's visible columns from left to right, the row number first.
const std::vector<GridColumn>& plane_grid_columns();

// The layout objects: each column's header text is "<column>_t", the row number is the
// computed field "row_no" (its header "row_no_t"), and the foremen are counted by the computed
// field "foreman_count" in the footer, under the foreman column.
inline constexpr const char* kRowNumberObject = "row_no";
inline constexpr const char* kForemanCountObject = "foreman_count";

// The grid control dw_plane on its window, in layout units.
inline constexpr long kPlaneGridWidth = 2464;
inline constexpr long kPlaneGridHeight = 620;

// The header texts' font.
extern const char* const kPlaneHeaderFace;
inline constexpr int kPlaneHeaderPoints = 9;

// The layout's computed field: how many terminals are foremen.
inline constexpr const char* kForemanCountExpression = "sum(if( foreman = 'Y', 1 , 0 ))";

}  // namespace tollmere
