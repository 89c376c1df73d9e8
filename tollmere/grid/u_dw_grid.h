// u_dw_grid, the library's grid control: on creation it colours itself from the two colour
// settings and gives its layout a uniform header (height 76, flat header objects in the header
// colour, no mouse selection of objects); a click scrolls to the row; rows are inserted through
// a veto hook and a post hook; a double click on a column header sorts by the column at that
// header's x, alternating ascending and descending per control, and draws the sort arrow.
// Layout statements are sent without reading their error texts: a refused one changes nothing.
#pragma once

#include <cstdint>

#include "tollmere/base/nullable.h"
#include "tollmere/grid/u_dw_base.h"

namespace tollmere {

// The uniform header, in layout units: the band's height and its objects' top.
inline constexpr long kGridHeaderHeight = 76;
inline constexpr long kGridHeaderObjectY = 10;

// uf_datasort's flag.
inline constexpr std::int16_t kSortDescending = 0;
inline constexpr std::int16_t kSortAscending = 1;

class u_dw_grid : public u_dw_base {
public:
    explicit u_dw_grid(Globals& globals) : u_dw_base(globals) {}

    Text is_defaultheadersuffix = Text(std::string());  // not used by the library
    Text is_sortcolumn = Text(std::string());           // not used by the library
    Text is_sortorder = Text(std::string());            // "A" or "D" after a header sort
    Nullable<bool> ib_sort = true;                      // header sorting on
    Nullable<bool> ib_background = true;                // ue_background applies the colours

    // User events: virtual, so a derived control's handlers take effect.
    virtual void ue_background();
    virtual void ue_addrow();
    // The control's insertion result, or -1 when ue_pre_insertrow refuses (returns 1).
    virtual long ue_insertrow(long al_row);
    virtual Nullable<std::int16_t> ue_pre_insertrow() { return std::int16_t(0); }
    virtual void ue_post_insertrow(long /*al_row*/) {}

    // Whether the column shows display values (drop-down data window or list, code table).
    bool of_getuserdisplay(const Text& as_column);
    // Sorts `dataname` by its detail column or computed field at x `pos_x` (flag kSortAscending,
    // kSortDescending, any other: an empty order); the name sorted on, or "" when none lies
    // there. Its objects are read as ObjectListReading::SortScan (object_list.h).
    Text uf_datasort(DataWindowControl& dataname, long pos_x, std::int16_t flag);
    // The uniform header; its objects are read as ObjectListReading::EveryField.
    void of_set_displaystyle();

    void create() override;
    void destroy() override;
    long constructor() override;
    long doubleclicked(int xpos, int ypos, long row, const DwObject* dwo) override;
    long clicked(int xpos, int ypos, long row, const DwObject* dwo) override;

protected:
    // The user events above by name (ue_insertrow and ue_post_insertrow take the row), so a
    // host triggers them as it would a window's; each calls the virtual, so a derived
    // control's handler runs.
    Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>& args) override;
};

}  // namespace tollmere
