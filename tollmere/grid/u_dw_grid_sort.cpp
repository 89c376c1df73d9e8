// u_dw_grid's header sorting: a double click on a column header sorts by the detail column or
// computed field at that header's x and draws the arrow, a computed field that shows its letter
// only while the layout's sort is that column in that direction.
#include <string>

#include "tollmere/grid/u_dw_grid.h"
#include "tollmere/runtime/layout_object.h"
#include "tollmere/runtime/text.h"

namespace tollmere {
namespace {

constexpr long il_arrowcolor = 16711935;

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
    std::string ls_colname, ls_flag;
    if (equals(is_sortorder, Text(std::string("A")))) {
        ls_colname = uf_datasort(*this, x, 0).value_or("");
        ls_flag = "_d";
        is_sortorder = Text(std::string("D"));
        modify("destroy Pemrid2001_sort_a");
    } else {
        ls_colname = uf_datasort(*this, x, 1).value_or("");
        is_sortorder = Text(std::string("A"));
        ls_flag = "_a";
        modify("destroy Pemrid2001_sort_d");
    }
    // The arrow's expression compares with the lower-cased sort the layout reports, so the
    // name is lower-cased there too; the position queries keep it as the layout spells it.
    const std::string match = lower(ls_colname);
    // The queries go out in the statement's order.
    const std::string x_text = describe(ls_colname + ".x");
    const std::string y_text = describe(ls_colname + "_t.y");
    const std::string height_text = describe(ls_colname + ".height");
    const std::string width_text = describe(ls_colname + ".width");
    const std::string ls =
        "create compute(band=header alignment=\"1\" expression=\"Case ( lower(describe('datawindow.table.sort')) "
        "when '" + match + " a' then 'r' " + " when '" + match + " d' then 's' else '')\" border=\"0\" color=\"" +
        std::to_string(il_arrowcolor) + "\" x=\"" + x_text + "\" y=\"" + y_text + "\" height=\"" + height_text +
        "\" width=\"" + width_text + "\" name= Pemrid2001_sort" + ls_flag +
        " font.face=\"Wingdings 3\" font.height=\"-9\" font.weight=\"400\"  font.family=\"0\" font.pitch=\"2\" "
        "font.charset=\"2\" background.mode=\"1\" background.color=\"" + std::to_string(kTransparentColour) + "\" )";
    modify(ls);
    return default_event_result();
}

Text u_dw_grid::uf_datasort(DataWindowControl& dataname, long pos_x, std::int16_t flag) {
    std::string ls = dataname.describe("datawindow.objects");
    while (pos(ls, "\t") > 0 || !trim(ls).empty()) {
        long t_pos = pos(ls, "\t") - 1;
        if (t_pos < 1) t_pos = len(trim(ls));
        const std::string t_col_name = left(ls, t_pos);
        // Up to four queries per object: the type for each of the two kinds, the band, the x.
        if ((upper(dataname.describe(t_col_name + ".type")) == "COLUMN" ||
             upper(dataname.describe(t_col_name + ".type")) == "COMPUTE") &&
            upper(dataname.describe(t_col_name + ".Band")) == "DETAIL") {
            const long pos_temp = to_long(dataname.describe(t_col_name + ".X"));
            if (pos_temp == pos_x) {
                std::string sort_list;
                if (flag == 1) sort_list = t_col_name + "  A";
                if (flag == 0) sort_list = t_col_name + "  D";
                dataname.set_sort(Text(sort_list));
                dataname.sort();
                return Text(t_col_name);
            }
        }
        ls = mid(ls, t_pos + 2);
    }
    return Text(std::string());
}

}  // namespace tollmere
