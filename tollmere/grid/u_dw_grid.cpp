// u_dw_grid: creation, colours, header style, row insertion, clicks and the display-value test.
// Header sorting is in u_dw_grid_sort.cpp.
#include "tollmere/grid/u_dw_grid.h"

#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/grid/object_list.h"

namespace tollmere {

void u_dw_grid::create() { u_dw_base::create(); }

void u_dw_grid::destroy() { u_dw_base::destroy(); }

long u_dw_grid::constructor() {
    u_dw_base::constructor();
    ue_background();
    of_set_displaystyle();
    return default_event_result();
}

// The settings go into the statements as they are, even empty: the layout refuses an empty
// colour and keeps its own.
void u_dw_grid::ue_background() {
    if (!is_true(ib_background)) return;
    const n_global& gvar = globals().var();
    set_redraw(false);
    modify("datawindow.color = " + gvar.gs_backcolor_list);
    modify("datawindow.header.color = " + gvar.gs_backcolor_hear);
    set_redraw(true);
}

void u_dw_grid::of_set_displaystyle() {
    if (equals(dataobject(), Text(std::string()))) return;  // a NULL name goes on
    const std::string objects = describe("DataWindow.Objects");
    modify("datawindow.header.height='" + std::to_string(kGridHeaderHeight) + "'");
    modify("datawindow.selected.mouse='no'");
    const std::string& header_colour = globals().var().gs_backcolor_hear;
    for (const std::string& name : object_names(objects, ObjectListReading::EveryField)) {
        if (describe(name + ".Type") == "button") continue;  // header buttons keep their look
        if (describe(name + ".band") != "header") continue;
        modify(name + ".y='" + std::to_string(kGridHeaderObjectY) + "'");
        modify(name + ".border='0'");
        modify(name + ".background.color='" + header_colour + "'");
    }
}

void u_dw_grid::ue_addrow() { ue_insertrow(0); }

long u_dw_grid::ue_insertrow(long al_row) {
    if (equals(ue_pre_insertrow(), Nullable<std::int16_t>(std::int16_t(1)))) return -1;
    const long row = insert_row(al_row);
    ue_post_insertrow(row);  // also a failed insertion's result
    return row;
}

long u_dw_grid::clicked(int xpos, int ypos, long row, const DwObject* dwo) {
    u_dw_base::clicked(xpos, ypos, row, dwo);
    if (row > 0) scroll_to_row(row);
    return default_event_result();
}

bool u_dw_grid::of_getuserdisplay(const Text& as_column) {
    if (as_column.is_null() || trim(as_column.value()).empty()) return false;
    const std::string edit_style = lower(describe(as_column.value() + ".Edit.Style"));
    const std::string code_table = lower(describe(as_column.value() + "." + edit_style + ".CodeTable"));
    return edit_style == "dddw" || edit_style == "ddlb" || code_table == "yes";
}

namespace {

// The user events of the grid; those without a result answer 0, which counts as handled.
const struct {
    const char* name;
    Nullable<long> (*run)(u_dw_grid& grid, long row);
} kUserEvents[] = {
    {"ue_background", [](u_dw_grid& g, long) -> Nullable<long> { return (g.ue_background(), 0L); }},
    {"ue_addrow", [](u_dw_grid& g, long) -> Nullable<long> { return (g.ue_addrow(), 0L); }},
    {"ue_insertrow", [](u_dw_grid& g, long row) -> Nullable<long> { return g.ue_insertrow(row); }},
    {"ue_pre_insertrow",
     [](u_dw_grid& g, long) -> Nullable<long> {
         const Nullable<std::int16_t> refused = g.ue_pre_insertrow();
         return refused.is_null() ? Nullable<long>() : Nullable<long>(long(refused.value()));
     }},
    {"ue_post_insertrow", [](u_dw_grid& g, long row) -> Nullable<long> { return (g.ue_post_insertrow(row), 0L); }},
};

}  // namespace

Nullable<long> u_dw_grid::dispatch_event(const std::string& name, const std::vector<Value>& args) {
    const long row = args.empty() ? 0 : long(args[0].as_long().value_or(0));
    for (const auto& event : kUserEvents)
        if (name == event.name) return event.run(*this, row);
    return u_dw_base::dispatch_event(name, args);
}

}  // namespace tollmere
