// The data window control, headless: a DataWindow placed in the object model, with its place
// on screen (bands, the scroll position and the rows it shows, the object under a point), its
// current row and column, and the events the runtime raises on it (create, constructor,
// destroy, clicked, doubleclicked, key) as virtual functions, also triggered by name. A view
// (the Qt one) draws from it and hands it the pointer and the keys.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tollmere/base/message_object.h"
#include "tollmere/base/runtime_object.h"
#include "tollmere/datawindow/data_window.h"

namespace tollmere {

// The layout object under the pointer (dwo): a real object, or the "datawindow" pseudo-object
// for the control's background.
struct DwObject {
    std::string name;
    std::string type;
    std::string band;
    std::string x;  // as the layout holds it
};

// One band on screen: its name, the row it shows (detail bands only, else 0), its top and
// height in layout units from the control's top.
struct BandPlace {
    std::string band;
    long row = 0;
    long top = 0;
    long height = 0;
};

// Drop-down child of a column with a drop-down data window: its own layout and rows.
class DataWindowChild : public DataWindow {
public:
    using DataWindow::DataWindow;
};

enum class BorderStyle { Box, ShadowBox, Lowered, Raised };

class DataWindowControl : public RuntimeObject, public DataWindow {
public:
    // `message` is the application's slot for its message object (it may hold none); both it
    // and the registry outlive the control.
    DataWindowControl(const LayoutRegistry& registry, const std::unique_ptr<MessageObject>& message);

    // Properties, in layout units.
    long width = 0;
    long height = 0;
    std::string title;
    bool live_scroll = false;
    BorderStyle border_style = BorderStyle::Box;
    // The height the bands are fitted into: the control's height less the border a view draws
    // around them, so that a row counted as shown can be seen whole. The whole height until a
    // view sets it.
    long inside_height() const { return inside_height_.value_or(height); }
    void set_inside_height(long units) { inside_height_ = units; }

    // The current row (0 when none; never past the last row) and the first row shown, even in
    // part.
    long get_row() const;
    long first_row_on_page() const;
    // Makes `row` current and brings it whole into view with the fewest rows scrolled, the top
    // of the page on a row's top (a row past the end means the last); -1 for a row below 1 or
    // a control without rows.
    int scroll_to_row(long row);

    // The page's place in the rows, in layout units from the top of the first row: what a
    // scroll bar shows and sets. The range ends where the last row (and the summary) has come
    // whole into view; a position outside it is taken as its nearest end.
    long scroll_position() const;
    long scroll_range() const;
    void set_scroll_position(long units);
    // Rows the page shows whole; at least 1.
    long rows_per_page() const;

    // The current column: the column object clicked last or set; "" when none.
    const std::string& get_column_name() const { return current_column_; }
    // -1, and nothing changes, for a name that is no column object of the layout.
    int set_column(const std::string& column);

    // Where each band is drawn now, top to bottom; group bands are not drawn.
    std::vector<BandPlace> places() const;
    // The row and the object under a point; no object outside the control.
    struct Hit {
        long row = 0;
        std::optional<DwObject> dwo;
    };
    Hit hit_test(long x, long y) const;
    // The dwo of a named object, as the runtime would pass it; nullopt when there is none.
    std::optional<DwObject> object_named(const std::string& name) const;

    // The drop-down child of a column whose edit style is "dddw": 1, or -1 for any other column.
    // Called by hosts' windows; the settings editor keeps its printer list as a DataStore of its
    // own, so nothing in this library calls it.
    int get_child(const std::string& column, DataWindowChild*& child);

    // The runtime raising events from the pointer and the keyboard. After a click event that
    // does not answer 1, the row under the pointer becomes current and comes into view, and a
    // column object under it becomes the current column, as the runtime's own handling does.
    long raise_clicked(long x, long y);
    long raise_doubleclicked(long x, long y);
    long raise_key(long key, unsigned long keyflags);

    // The result of an event that sets none of its own.
    long default_event_result() const { return tollmere::default_event_result(message_); }

    // Events; each gives the default result unless a class sets its own.
    virtual void create() {}
    virtual long constructor() { return default_event_result(); }
    virtual void destroy() {}
    virtual long clicked(int xpos, int ypos, long row, const DwObject* dwo);
    virtual long doubleclicked(int xpos, int ypos, long row, const DwObject* dwo);
    virtual long key(long key, unsigned long keyflags);

protected:
    // The events above by name: clicked and doubleclicked take xpos, ypos, row and the name of
    // the object under the pointer, key takes the key code and the flags.
    Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>& args) override;
    void raise_create() override { create(); }
    void raise_constructor() override { constructor(); }
    void raise_destroy() override { destroy(); }
    void layout_replaced() override;

private:
    long band_height(const char* band) const;
    // The detail band's height (at least 1) and the room the rows have between header and footer.
    long row_height() const;
    long row_room() const;
    const std::unique_ptr<MessageObject>& message_;
    long current_row_ = 0;
    long scroll_ = 0;
    std::optional<long> inside_height_;
    std::string current_column_;
    std::map<std::string, std::unique_ptr<DataWindowChild>> children_;
};

}  // namespace tollmere
