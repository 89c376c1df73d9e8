/*
 * Places the headless control's bands on screen from the heights its layout reports through
 * unrecorded Describe. It keeps the current row, column and scroll position within the rows and
 * finds the row and layout object under a point. The pointer entry points run hit_test and then
 * the virtual events, and dispatch_event maps event names and positional arguments onto those same
 * events. Replacing the layout resets row, scroll, column and the drop-down children that
 * get_child made.
 */
#include "tollmere/datawindow/data_window_control.h"

#include <algorithm>

#include "tollmere/base/text.h"

namespace tollmere {

DataWindowControl::DataWindowControl(const LayoutRegistry& registry, const std::unique_ptr<MessageObject>& message)
    : RuntimeObject(ObjectType::DataWindow), DataWindow(registry), message_(message) {}

// Runs after every set_dataobject: a row, offset, column or child kept from the old layout could
// name objects the new one lacks.
void DataWindowControl::layout_replaced() {
    current_row_ = 0;
    scroll_ = 0;
    current_column_.clear();
    children_.clear();
}

long DataWindowControl::band_height(const char* band) const {
    // The height is read through Describe, so Modify changes count at once; anything below 0
    // counts as 0.
    return std::max<long>(0, to_long(describe_unrecorded(std::string("datawindow.") + band + ".height")));
}

// At least 1, so rows_per_page, first_row_on_page and the scroll rounding never divide by zero.
long DataWindowControl::row_height() const { return std::max(1L, band_height("detail")); }

long DataWindowControl::row_room() const {
    return std::max(0L, inside_height() - band_height("header") - band_height("footer"));
}

// Clamped when read, so rows deleted through rows() need no update of current_row_.
long DataWindowControl::get_row() const { return std::min(current_row_, row_count()); }

long DataWindowControl::rows_per_page() const { return std::max(1L, row_room() / row_height()); }

// The last page starts on a row's top, so the rows never end in a part of a row; the blank
// below the last row is at most one row high.
long DataWindowControl::scroll_range() const {
    if (!has_layout()) return 0;
    const long detail = row_height();
    const long overflow = row_count() * detail + band_height("summary") - row_room();
    // Overflow is rounded up to whole rows. With detail 80, 10 rows, no summary and room 300, the
    // overflow of 500 becomes 560. At that position rows 8 to 10 fill 240 units, leaving 60 blank.
    return overflow <= 0 ? 0 : (overflow + detail - 1) / detail * detail;
}

// scroll_ may lie past a range that shrank after rows went or the control was resized, so it is
// clamped on every read.
long DataWindowControl::scroll_position() const { return std::clamp(scroll_, 0L, scroll_range()); }

void DataWindowControl::set_scroll_position(long units) { scroll_ = std::clamp(units, 0L, scroll_range()); }

// Position 560 with detail 80 gives row 8.
long DataWindowControl::first_row_on_page() const { return scroll_position() / row_height() + 1; }

int DataWindowControl::scroll_to_row(long row) {
    if (row < 1 || row_count() < 1) return -1;
    row = std::min(row, row_count());
    current_row_ = row;
    const long detail = row_height(), room = row_room();
    const long top = (row - 1) * detail, bottom = row * detail;
    long position = scroll_position();
    // A row above the page, or a page smaller than one row, puts the row's top at the page top. A
    // row below the page scrolls just far enough, rounded to a row's top: with detail 80, room 300
    // and position 0, row 5 (bottom 400) gives (400-300+79)/80*80 = 160, showing rows 3 to 5.
    if (top < position || room < detail)
        position = top;
    else if (bottom > position + room)
        position = (bottom - room + detail - 1) / detail * detail;
    set_scroll_position(position);
    return 1;
}

int DataWindowControl::set_column(const std::string& column) {
    const LayoutObject* o = has_layout() ? layout().find_object(column) : nullptr;
    // The type is compared ignoring case; the stored name is the layout's own spelling.
    if (!o || lower(o->type) != "column") return -1;
    current_column_ = o->name;
    return 1;
}

// Rows are placed from the scroll position, so the first one may start above the header's
// bottom; the view clips them to the rows' room and the hit test ignores that part.
std::vector<BandPlace> DataWindowControl::places() const {
    std::vector<BandPlace> out;
    if (!has_layout()) return out;
    const long header = band_height("header"), detail = band_height("detail");
    const long summary = band_height("summary"), footer = band_height("footer");
    const long bottom = inside_height() - footer;
    if (header > 0) out.push_back({"header", 0, 0, header});
    const long position = scroll_position();
    long row = 1, top = header - position;
    if (detail > 0) {
        // With header 40, detail 80 and position 170, the first row placed is 3 and its top is
        // 40-10 = 30, which is 10 units above the header's bottom.
        row = position / detail + 1;
        top = header - position % detail;
    }
    // Stops at the last row or once a band's top reaches the footer; a detail height of 0 places
    // no rows.
    for (; row <= row_count() && detail > 0 && top < bottom; ++row, top += detail)
        out.push_back({"detail", row, top, detail});
    // The summary follows only once every row has been placed.
    if (row > row_count() && summary > 0 && top < bottom) out.push_back({"summary", 0, top, summary});
    if (footer > 0) out.push_back({"footer", 0, bottom, footer});
    return out;
}

DataWindowControl::Hit DataWindowControl::hit_test(long x, long y) const {
    Hit hit;
    if (x < 0 || y < 0 || x >= width || y >= inside_height()) return hit;
    std::string band;
    long band_top = 0;
    const long rows_top = band_height("header"), rows_bottom = inside_height() - band_height("footer");
    // Places are tried top to bottom and a later match overwrites an earlier one. A scrolled
    // band's part above the rows' room or below it is skipped, so the header or footer answers
    // there.
    for (const BandPlace& p : places()) {
        const bool scrolled = p.band != "header" && p.band != "footer";
        if (scrolled && (y < rows_top || y >= rows_bottom)) continue;
        if (y >= p.top && y < p.top + p.height) {
            band = p.band;
            band_top = p.top;
            hit.row = p.row;
        }
    }
    // A point inside a band but on no object gets the "datawindow" pseudo-object with that band. A
    // point in no band gets it with band "".
    hit.dwo = DwObject{"datawindow", "datawindow", band, "0"};
    if (band.empty()) return hit;
    const auto& objects = layout().objects;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {  // the last listed lies on top
        const std::string attr = std::string(it->name) + ".";
        // Position and visibility come from Describe, so Modify changes are honoured; objects of
        // other bands and invisible ones are passed over.
        if (describe_unrecorded(attr + "band") != band || describe_unrecorded(attr + "visible") == "0") continue;
        const std::string ox = describe_unrecorded(attr + "x");
        if (ox == "!") continue;  // lines and the like are not hit
        // The object's y is taken from the band's top on screen.
        const long left = to_long(ox), top = band_top + to_long(describe_unrecorded(attr + "y"));
        const long w = to_long(describe_unrecorded(attr + "width")), h = to_long(describe_unrecorded(attr + "height"));
        if (x >= left && x < left + w && y >= top && y < top + h) {
            hit.dwo = DwObject{it->name, lower(it->type), band, ox};
            break;
        }
    }
    return hit;
}

std::optional<DwObject> DataWindowControl::object_named(const std::string& name) const {
    const LayoutObject* o = has_layout() ? layout().find_object(name) : nullptr;
    if (!o) return std::nullopt;
    return DwObject{o->name, lower(o->type), describe_unrecorded(o->name + ".band"), describe_unrecorded(o->name + ".x")};
}

int DataWindowControl::get_child(const std::string& column, DataWindowChild*& child) {
    child = nullptr;
    const LayoutObject* o = has_layout() ? layout().find_object(column) : nullptr;
    // The type is compared as stored, and the edit style ignoring case.
    if (!o || o->type != "column" || lower(describe_unrecorded(o->name + ".edit.style")) != "dddw") return -1;
    auto& slot = children_[lower(o->name)];
    // One child per column, keyed by its lower-case name, gets its layout from the column's
    // dddw.name when first asked for. Later calls return that same child.
    if (!slot) {
        slot = std::make_unique<DataWindowChild>(registry_);
        slot->set_dataobject(Text(describe_unrecorded(o->name + ".dddw.name")));
    }
    child = slot.get();
    return 1;
}

long DataWindowControl::raise_clicked(long x, long y) {
    const Hit hit = hit_test(x, y);
    const long result = clicked(int(x), int(y), hit.row, hit.dwo ? &*hit.dwo : nullptr);
    // Only an answer other than 1 on a point with a row moves the current row there and brings it
    // into view. The column changes only if a column object was hit.
    if (result != 1 && hit.row > 0) {
        scroll_to_row(hit.row);
        if (hit.dwo && hit.dwo->type == "column") set_column(hit.dwo->name);
    }
    return result;
}

long DataWindowControl::raise_doubleclicked(long x, long y) {
    const Hit hit = hit_test(x, y);
    return doubleclicked(int(x), int(y), hit.row, hit.dwo ? &*hit.dwo : nullptr);
}

long DataWindowControl::raise_key(long key_code, unsigned long keyflags) { return key(key_code, keyflags); }

Nullable<long> DataWindowControl::dispatch_event(const std::string& name, const std::vector<Value>& args) {
    // A missing or NULL argument counts as 0.
    auto number = [&](std::size_t i) { return i < args.size() ? long(args[i].as_long().value_or(0)) : 0L; };
    std::optional<DwObject> dwo;
    // A fourth argument names the object, looked up as object_named does; an unknown name passes
    // no dwo.
    if (args.size() > 3 && !args[3].as_text().is_null()) dwo = object_named(args[3].as_text().value());
    const DwObject* under = dwo ? &*dwo : nullptr;
    // create and destroy answer 0; names not handled here go to RuntimeObject.
    if (name == "create") return (create(), 0L);
    if (name == "constructor") return constructor();
    if (name == "destroy") return (destroy(), 0L);
    if (name == "clicked") return clicked(int(number(0)), int(number(1)), number(2), under);
    if (name == "doubleclicked") return doubleclicked(int(number(0)), int(number(1)), number(2), under);
    if (name == "key") return key(number(0), static_cast<unsigned long>(number(1)));
    return RuntimeObject::dispatch_event(name, args);
}

// The default handlers ignore their arguments.
long DataWindowControl::clicked(int, int, long, const DwObject*) { return default_event_result(); }
long DataWindowControl::doubleclicked(int, int, long, const DwObject*) { return default_event_result(); }
long DataWindowControl::key(long, unsigned long) { return default_event_result(); }

}  // namespace tollmere
