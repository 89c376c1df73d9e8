// u_dw_grid's header sorting: a double click on a column header sorts by the detail column or
// computed field at that header's x and draws the arrow, a computed field that shows its letter
// only while the layout's sort is that column in that direction.
#include <string>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/layout_object.h"
#include "tollmere/grid/object_list.h"
#include "tollmere/grid/u_dw_grid.h"

namespace tollmere {
namespace {

// The sort arrow's colour (magenta).
constexpr long kSortArrowColour = 16711935;

}  // namespace

long u_dw_grid::doubleclicked(int xpos, int ypos, long row, const DwObject* dwo) {
    u_dw_base::doubleclicked(xpos, ypos, row, dwo);
    if (equals(ib_sort, Nullable<bool>(false))) return default_event_result();
    if (!dwo) return default_event_result();
    if (row > 0) return default_event_result();
    if (row_count() < 1) return default_event_result();
    if (upper(describe(dwo->name + ".Band")) != "HEADER") return default_event_result();
    const std::string clicked = upper(dwo->name);
    if (clicked == "LINE_NO_T" || clicked == "SPACE_NAME_T" || clicked == "DATAWINDOW" || clicked.empty())
        return default_event_result();

    const long x = to_long(dwo->x);  // read as 32 bits: a header far right keeps its x
    std::string column, suffix;
    if (equals(is_sortorder, Text(std::string("A")))) {
        column = uf_datasort(*this, x, kSortDescending).value_or("");
        suffix = "_d";
        is_sortorder = Text(std::string("D"));
        modify("destroy Pemrid2001_sort_a");
    } else {
        column = uf_datasort(*this, x, kSortAscending).value_or("");
        is_sortorder = Text(std::string("A"));
        suffix = "_a";
        modify("destroy Pemrid2001_sort_d");
    }
    // The arrow's expression compares with the lower-cased sort the layout reports, so the
    // name is lower-cased there too; the position queries keep it as the layout spells it.
    const std::string match = lower(column);
    // The queries go out in the statement's order.
    const std::string x_text = describe(column + ".x");
    const std::string y_text = describe(column + "_t.y");
    const std::string height_text = describe(column + ".height");
    const std::string width_text = describe(column + ".width");
    const std::string arrow =
        "create compute(band=header alignment=\"1\" expression=\"Case ( lower(describe('datawindow.table.sort')) "
        "when '" + match + " a' then 'r' " + " when '" + match + " d' then 's' else '')\" border=\"0\" color=\"" +
        std::to_string(kSortArrowColour) + "\" x=\"" + x_text + "\" y=\"" + y_text + "\" height=\"" + height_text +
        "\" width=\"" + width_text + "\" name= Pemrid2001_sort" + suffix +
        " font.face=\"Wingdings 3\" font.height=\"-9\" font.weight=\"400\"  font.family=\"0\" font.pitch=\"2\" "
        "font.charset=\"2\" background.mode=\"1\" background.color=\"" + std::to_string(kTransparentColour) + "\" )";
    modify(arrow);
    return default_event_result();
}

Text u_dw_grid::uf_datasort(DataWindowControl& dataname, long pos_x, std::int16_t flag) {
    for (const std::string& name :
         object_names(dataname.describe("datawindow.objects"), ObjectListReading::SortScan)) {
        // Up to four queries per object: the type for each of the two kinds, the band, the x.
        if ((upper(dataname.describe(name + ".type")) == "COLUMN" ||
             upper(dataname.describe(name + ".type")) == "COMPUTE") &&
            upper(dataname.describe(name + ".Band")) == "DETAIL") {
            const long x = to_long(dataname.describe(name + ".X"));
            if (x == pos_x) {
                std::string order;
                if (flag == kSortAscending) order = name + "  A";
                if (flag == kSortDescending) order = name + "  D";
                dataname.set_sort(Text(order));
                dataname.sort();
                return Text(name);
            }
        }
    }
    return Text(std::string());
}

}  // namespace tollmere
