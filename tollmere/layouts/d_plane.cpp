/*
 * Builds the layouts used to maintain mesk_sys_plane rows. plane_layout walks the static column
 * table from plane_grid_columns and, for each entry, adds a header text and a detail cell;
 * lettered gives both the shared geometry and font. The empty entry becomes a row-number compute,
 * and the foreman entry also adds a count compute in the footer. printer_dropdown_layout supplies
 * the one-column drop-down that the printer column names.
 */
#include "tollmere/layouts/d_plane.h"

#include <map>

namespace tollmere {

// The face that lettered gives to every header text, cell and compute.
const char* const kPlaneHeaderFace = "宋体";

namespace {

// Every band is one line of the system font high; texts and cells sit inside it with a frame.
constexpr long kBandHeight = 80;
// Cells start 4 units down and are 72 high, so 4 + 72 = 76 leaves a 4-unit margin below them
// inside the 80-unit band.
constexpr long kCellTop = 4;
constexpr long kCellHeight = 72;
constexpr const char* kHeaderColour = "15790320";  // the face colour of buttons, 0xF0F0F0
constexpr const char* kBoxBorder = "2";
constexpr const char* kCentred = "2";
// The layout's edit style of each EditStyle, in its order.
constexpr const char* kEditStyles[] = {"edit", "checkbox", "ddlb", "dddw"};

// `more` is taken by value and returned with the shared attributes added. std::map::insert keeps
// existing keys, so any of these attributes the caller already set keeps the caller's value.
std::map<std::string, std::string> lettered(const char* band, long x, long width,
                                            std::map<std::string, std::string> more) {
    // Alignment is worked out before the insert. Header texts and any object with an expression
    // are centred, and other cells get "0". Example: lettered("detail", 164, 250, {{"edit.style",
    // "edit"}}) yields x 164, y 4, width 250, height 72, alignment "0".
    more.insert({{"band", band},
                 {"x", std::to_string(x)},
                 {"y", std::to_string(kCellTop)},
                 {"width", std::to_string(width)},
                 {"height", std::to_string(kCellHeight)},
                 {"border", kBoxBorder},
                 {"alignment", std::string(band) == "header" || more.count("expression") ? kCentred : "0"},
                 {"font.face", kPlaneHeaderFace},
                 {"font.height", "-" + std::to_string(kPlaneHeaderPoints)}});
    return more;
}

}  // namespace

Layout plane_layout() {
    Layout layout;
    layout.name = kPlaneLayout;
    // int_id is the only key column and is also marked identity.
    Column id{"int_id", ColumnType::Long, 10};
    id.key = true;
    id.identity = true;
    // The initial "N" is the value given by the second entry of the foreman checkbox's values.
    Column foreman{"foreman", ColumnType::Text, 1};
    foreman.initial = "N";
    layout.columns = {
        id,
        Column{"group_no", ColumnType::Text, 10},
        Column{"plane", ColumnType::Text, 10},
        foreman,
        Column{"vch_print", ColumnType::Text, 100},
        Column{"vch_cdtflag", ColumnType::Text, 1},
        Column{"vch_com", ColumnType::Text, 10},
        Column{"vch_com_print", ColumnType::Text, 40},
    };
    layout.select =
        "SELECT mesk_sys_plane.int_id, mesk_sys_plane.group_no, mesk_sys_plane.plane, mesk_sys_plane.foreman, "
        "mesk_sys_plane.vch_print, mesk_sys_plane.vch_cdtflag, mesk_sys_plane.vch_com, "
        "mesk_sys_plane.vch_com_print FROM mesk_sys_plane";
    // Unlike the bill layout, this one names a table to update.
    layout.update_table = "mesk_sys_plane";
    // All three bands get the same 80-unit height, and the header and footer share the button face
    // colour.
    layout.attributes = {{"datawindow.header.height", std::to_string(kBandHeight)},
                         {"datawindow.detail.height", std::to_string(kBandHeight)},
                         {"datawindow.footer.height", std::to_string(kBandHeight)},
                         {"datawindow.header.color", kHeaderColour},
                         {"datawindow.footer.color", kHeaderColour}};
    for (const GridColumn& c : plane_grid_columns()) {
        // An empty column name marks the row-number slot, which is named kRowNumberObject.
        const std::string name = *c.column ? c.column : kRowNumberObject;
        layout.objects.push_back({"text", name + "_t", lettered("header", c.x, c.width, {{"text", c.header}})});
        if (!*c.column) {
            // The detail compute shows getrow(), the row's own number; it gets no edit style.
            layout.objects.push_back({"compute", name, lettered("detail", c.x, c.width, {{"expression", "getrow()"}})});
            continue;
        }
        // The cast relies on the EditStyle enumerators matching kEditStyles' order, starting at 0.
        std::map<std::string, std::string> edit = {{"edit.style", kEditStyles[int(c.style)]}};
        // The printer drop-down both shows and stores the printer column of
        // printer_dropdown_layout.
        if (c.style == EditStyle::PrinterDropDown)
            edit.insert({{"dddw.name", kPrinterDropDownLayout},
                         {"dddw.displaycolumn", "printer"},
                         {"dddw.datacolumn", "printer"}});
        if (c.style == EditStyle::CodeTable) edit.insert({"edit.codetable", "yes"});
        layout.objects.push_back({"column", name, lettered("detail", c.x, c.width, edit)});
        // The foreman count sits in the footer directly under the foreman column, at the same x
        // and width.
        if (std::string(c.column) == "foreman")
            layout.objects.push_back(
                {"compute", kForemanCountObject, lettered("footer", c.x, c.width, {{"expression", kForemanCountExpression}})});
    }
    return layout;
}

// A single text column and no select statement.
Layout printer_dropdown_layout() {
    Layout layout;
    layout.name = kPrinterDropDownLayout;
    layout.columns = {Column{"printer", ColumnType::Text, 100}};
    return layout;
}

// Built once, on the first call, and returned by reference, so the table lives as long as the
// program. Entries give column, header, edit style, code-table values, x and width. Each x is the
// previous x plus its width plus 5, for example 9 + 150 + 5 = 164 and 1434 + 230 + 5 = 1669. For
// the port and printer-type code tables, the shown and stored values are the same text.
const std::vector<GridColumn>& plane_grid_columns() {
    static const std::vector<GridColumn> columns = {
        {"", "行号", EditStyle::Edit, {}, 9, 150},
        {"group_no", "基站序号", EditStyle::Edit, {}, 164, 250},
        {"plane", "点菜机号", EditStyle::Edit, {}, 419, 250},
        {"vch_cdtflag", "打印方式", EditStyle::CodeTable, {{"驱动", kDriverMethod}, {"端口", kPortMethod}}, 674, 250},
        {"vch_print", "驱动账单打印机", EditStyle::PrinterDropDown, {}, 929, 500},
        {"vch_com", "端口", EditStyle::CodeTable,
         {{"NONE", "NONE"}, {"LPT1", "LPT1"}, {"LPT2", "LPT2"}, {"LPT3", "LPT3"}, {"LPT4", "LPT4"},
          {"COM1", "COM1"}, {"COM2", "COM2"}, {"COM3", "COM3"}, {"COM4", "COM4"}, {"COM5", "COM5"},
          {"COM6", "COM6"}, {"COM7", "COM7"}, {"COM8", "COM8"}},
         1434,
         230},
        {"vch_com_print", "端口打印机类型", EditStyle::CodeTable,
         {{"IBM 4614(SureOne)系列", "IBM 4614(SureOne)系列"},
          {"IBM 4610-TF7", "IBM 4610-TF7"},
          {"IBM 4679-GCN", "IBM 4679-GCN"},
          {"Epson TM300兼容针打", "Epson TM300兼容针打"},
          {"Epson TM-U200兼容针打(黑标)", "Epson TM-U200兼容针打(黑标)"},
          {"Epson TM-88III", "Epson TM-88III"},
          {"Epson TM-U220", "Epson TM-U220"},
          {"通用文本打印机", "通用文本打印机"},
          {"北洋BTP-2002CP热敏", "北洋BTP-2002CP热敏"},
          {"TP 100针打", "TP 100针打"},
          {"TP POS58热敏", "TP POS58热敏"},
          {"RP-POS58NS-S热敏串口", "RP-POS58NS-S热敏串口"},
          {"RP-POS58NS-P热敏并口", "RP-POS58NS-P热敏并口"},
          {"Posiflex PP3000", "Posiflex PP3000"},
          {"Posiflex PP4000", "Posiflex PP4000"},
          {"Star SP500", "Star SP500"},
          {"Star SP500带切刀", "Star SP500带切刀"},
          {"D5000针式打印机", "D5000针式打印机"},
          {"博施-160K热敏并口", "博施-160K热敏并口"},
          {"中崎AB-58K热敏", "中崎AB-58K热敏"},
          {"寺冈WEBPRIME-S+", "寺冈WEBPRIME-S+"},
          {"SEIKO LTP2342兼容热敏", "SEIKO LTP2342兼容热敏"},
          {"WINCOR TM80 热敏", "WINCOR TM80 热敏"}},
         1669,
         540},
        {"foreman", "领班", EditStyle::CheckBox, {{"", "Y"}, {"", "N"}}, 2214, 150},
    };
    return columns;
}

}  // namespace tollmere
