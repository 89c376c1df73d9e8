/*
 * Places a data window's bands inside the control's height, tracks the current row and the first
 * row shown, and maps a point to a row and layout object so click events can report what was hit.
 * Band heights and object geometry are read through describe_unrecorded attribute queries on each
 * call, so every method sees the current layout. The scroll state and the cache of drop-down
 * children belong to one layout, and layout_replaced resets both.
 */
#include "tollmere/runtime/data_window_control.h"

#include <algorithm>

#include "tollmere/runtime/text.h"

namespace tollmere {

DataWindowControl::DataWindowControl(const LayoutRegistry& registry, const std::unique_ptr<MessageObject>& message)
    : RuntimeObject(ObjectType::DataWindow), DataWindow(registry), message_(message) {}

// Cached children were built from the old layout's dddw names, so they are dropped along with the
// scroll position.
void DataWindowControl::layout_replaced() {
    current_row_ = 0;
    first_row_ = 1;
    children_.clear();
}

long DataWindowControl::band_height(const char* band) const {
    // A negative height counts as 0, so places() leaves that band out.
    return std::max<long>(0, to_long(describe_unrecorded(std::string("datawindow.") + band + ".height")));
}

// Returns -1 for a row below 1 or an empty window; a row past the end becomes the last row.
int DataWindowControl::scroll_to_row(long row) {
    if (row < 1 || row_count() < 1) return -1;
    row = std::min(row, row_count());
    current_row_ = row;
    const long detail = std::max(1L, band_height("detail"));
    const long room = height - band_height("header") - band_height("footer");
    // Example: height 100, header 20, footer 10, detail 10 gives room 70 and shown 7; scrolling to
    // row 10 from first row 1 sets first_row_ to 4, showing rows 4 to 10.
    const long shown = std::max(1L, room / detail);
    if (row < first_row_) first_row_ = row;
    if (row >= first_row_ + shown) first_row_ = row - shown + 1;
    return 1;
}

std::vector<BandPlace> DataWindowControl::places() const {
    std::vector<BandPlace> out;
    if (!has_layout()) return out;
    const long header = band_height("header"), detail = band_height("detail");
    const long summary = band_height("summary"), footer = band_height("footer");
    const long bottom = height - footer;
    long top = 0;
    if (header > 0) out.push_back({"header", 0, 0, header});
    top = header;
    long row = first_row_;
    // Only a row's top is checked against the footer, so the last detail row may run under it.
    for (; row <= row_count() && detail > 0 && top < bottom; ++row, top += detail)
        out.push_back({"detail", row, top, detail});
    // The summary shows only once every row has been placed.
    if (row > row_count() && summary > 0 && top < bottom) out.push_back({"summary", 0, top, summary});
    if (footer > 0) out.push_back({"footer", 0, bottom, footer});
    return out;
}

DataWindowControl::Hit DataWindowControl::hit_test(long x, long y) const {
    Hit hit;
    if (x < 0 || y < 0 || x >= width || y >= height) return hit;
    std::string band;
    long band_top = 0;
    // The loop does not stop at the first match, so where bands overlap, the later one wins and
    // the footer covers a detail row.
    for (const BandPlace& p : places())
        if (y >= p.top && y < p.top + p.height) {
            band = p.band;
            band_top = p.top;
            hit.row = p.row;
        }
    // Without an object hit, the window itself is reported; an empty band means the point is in
    // the gap below the rows.
    hit.dwo = DwObject{"datawindow", "datawindow", band, "0"};
    if (band.empty()) return hit;
    const auto& objects = layout().objects;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {  // the last listed lies on top
        const std::string attr = std::string(it->name) + ".";
        if (describe_unrecorded(attr + "band") != band || describe_unrecorded(attr + "visible") == "0") continue;
        const std::string ox = describe_unrecorded(attr + "x");
        if (ox == "!") continue;  // lines and the like are not hit
        // An object's y is relative to the top of its band.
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
    if (!o || o->type != "column" || lower(describe_unrecorded(o->name + ".edit.style")) != "dddw") return -1;
    // Keyed by the lowercased name, so each later call returns the same child until
    // layout_replaced.
    auto& slot = children_[lower(o->name)];
    if (!slot) {
        slot = std::make_unique<DataWindowChild>(registry_);
        slot->set_dataobject(Text(describe_unrecorded(o->name + ".dddw.name")));
    }
    child = slot.get();
    return 1;
}

long DataWindowControl::raise_clicked(long x, long y) {
    const Hit hit = hit_test(x, y);
    // The DwObject pointer is valid only during this call.
    return clicked(int(x), int(y), hit.row, hit.dwo ? &*hit.dwo : nullptr);
}

long DataWindowControl::raise_doubleclicked(long x, long y) {
    const Hit hit = hit_test(x, y);
    return doubleclicked(int(x), int(y), hit.row, hit.dwo ? &*hit.dwo : nullptr);
}

long DataWindowControl::raise_key(long key_code, unsigned long keyflags) { return key(key_code, keyflags); }

long DataWindowControl::clicked(int, int, long, const DwObject*) { return default_event_result(); }
long DataWindowControl::doubleclicked(int, int, long, const DwObject*) { return default_event_result(); }
long DataWindowControl::key(long, unsigned long) { return default_event_result(); }

}  // namespace tollmere
