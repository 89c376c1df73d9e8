#include "tollmere/printing/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/text.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout_look.h"
#include "tollmere/datawindow/layout_object.h"
#include "tollmere/datawindow/layout_units.h"
#include "tollmere/datawindow/row_expression.h"
#include "tollmere/printing/printer_commands.h"

namespace tollmere {
namespace {

// Faces a layout names that are not installed under that name on Linux, and the installed
// faces of the same kind, best first. Every family list ends with CJK sans faces, so a
// Chinese text never lands on a face without Chinese while one with Chinese is installed.
constexpr const char* kSongFaces = "AR PL UMing CN,AR PL SungtiL GB,Noto Serif CJK SC,Source Han Serif SC";
constexpr const char* kCjkSansFaces = "WenQuanYi Micro Hei,Noto Sans CJK SC,WenQuanYi Zen Hei,Droid Sans Fallback";
constexpr const char* kCjkMonoFaces = "WenQuanYi Micro Hei Mono,Noto Sans Mono CJK SC,WenQuanYi Zen Hei Mono,monospace";

struct FaceAlias {
    const char* face;  // lower-cased, GBK as every literal of this library
    const char* installed;
};
constexpr FaceAlias kFaceAliases[] = {
    {"宋体", kSongFaces}, {"新宋体", kSongFaces}, {"simsun", kSongFaces}, {"nsimsun", kSongFaces},
    {"黑体", kCjkSansFaces}, {"simhei", kCjkSansFaces}, {"微软雅黑", kCjkSansFaces},
};

// The layout's default margins, in layout units: about a quarter of an inch.
constexpr long kMarginSideUnits = 110;
constexpr long kMarginEndUnits = 96;

constexpr double kLineFontPoints = 10.0;
constexpr double kLinePitchPoints = 12.0;  // 6 lines to the inch
// The narrowest a text is drawn to fit its box, as a share of its natural width.
constexpr double kNarrowestText = 0.75;

std::string family_list(const std::string& gbk_face) {
    const std::string face = trim(gbk_face);
    std::string families = gbk_to_utf8(face);
    for (const FaceAlias& a : kFaceAliases)
        if (lower(face) == a.face) families += std::string(",") + a.installed;
    return (families.empty() ? std::string() : families + ",") + kCjkSansFaces;
}

long to_long(const std::string& text, long fallback) {
    const std::string t = trim(text);
    if (t.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    return end && *end == '\0' ? v : fallback;
}

// On paper the window is the white sheet and its texts are black.
void set_colour(cairo_t* cr, const LayoutColour& colour) {
    switch (colour.kind) {
        case LayoutColour::Kind::Rgb:
            cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
            break;
        case LayoutColour::Kind::Window: cairo_set_source_rgb(cr, 1, 1, 1); break;
        case LayoutColour::Kind::WindowText:
        case LayoutColour::Kind::None: cairo_set_source_rgb(cr, 0, 0, 0); break;
    }
}

double points(double units) { return units * kPointsPerUnit; }

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One PDF document being drawn: the surface, its context and pango's context for it.
class Document {
public:
    explicit Document(PageSize page) : page_(page) {
        surface_ = cairo_pdf_surface_create_for_stream(append_bytes, &bytes_, page.width, page.height);
        cr_ = cairo_create(surface_);
        pango_ = pango_cairo_create_context(cr_);
        // Glyph positions as the face gives them, not rounded to a screen's pixels.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(pango_, options);
        cairo_font_options_destroy(options);
    }
    ~Document() {
        g_object_unref(pango_);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    cairo_t* cr() { return cr_; }
    PageSize page() const { return page_; }

    // A text laid out in one line; nullptr with `failure` set when a character of it has no
    // face. The caller unrefs the layout.
    PangoLayout* text(const std::string& gbk_text, const std::string& families, double size_points, int weight,
                      std::string& failure) {
        PangoLayout* layout = pango_layout_new(pango_);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, families.c_str());
        pango_font_description_set_absolute_size(font, size_points * PANGO_SCALE);
        pango_font_description_set_weight(font, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        const std::string utf8 = gbk_to_utf8(gbk_text);
        pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (pango_layout_get_unknown_glyphs_count(layout) > 0) {
            failure = "没有已安装的字体能显示\"" + gbk_text + "\"";
            g_object_unref(layout);
            return nullptr;
        }
        return layout;
    }

    void new_page() {
        if (pages_ > 0) cairo_show_page(cr_);
        ++pages_;
    }

    Rendering finish() {
        Rendering r;
        if (pages_ == 0) new_page();
        // A drawing call that failed leaves its context in error and the page short of it.
        const cairo_status_t drawn = cairo_status(cr_);
        cairo_surface_finish(surface_);
        const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(surface_);
        if (status != CAIRO_STATUS_SUCCESS) {
            r.failure = std::string("页面无法绘制:") + cairo_status_to_string(status);
            return r;
        }
        r.document = std::move(bytes_);
        r.pages = pages_;
        return r;
    }

private:
    PageSize page_;
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    PangoContext* pango_ = nullptr;
    int pages_ = 0;
};

// A picture read once for the whole document, as a cairo surface; nullptr when unreadable.
using Picture = std::shared_ptr<cairo_surface_t>;

// The largest picture drawn: cairo's image surfaces end at 32767 pixels a side, and a logo
// of more than 64 million pixels would cost the slip a quarter of a gigabyte or more before
// it is scaled down to a few centimetres anyway.
constexpr int kMaxPictureSide = 32767;
constexpr std::size_t kMaxPicturePixels = std::size_t(64) << 20;

bool drawable_size(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           std::size_t(w) * std::size_t(h) <= kMaxPicturePixels;
}

Picture read_picture(const std::string& gbk_file) {
    const std::string path = native_path(gbk_file);
    // The header alone tells the size, so a picture too big to draw is never unpacked.
    int w = 0, h = 0;
    if (!gdk_pixbuf_get_file_info(path.c_str(), &w, &h) || !drawable_size(w, h)) return nullptr;
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error) g_error_free(error);
    if (!pixbuf) return nullptr;
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    g_object_unref(pixbuf);
    if (!rgba) return nullptr;
    const std::shared_ptr<GdkPixbuf> rgba_held(rgba, g_object_unref);
    w = gdk_pixbuf_get_width(rgba);
    h = gdk_pixbuf_get_height(rgba);
    if (!drawable_size(w, h) || gdk_pixbuf_get_n_channels(rgba) != 4 || gdk_pixbuf_get_bits_per_sample(rgba) != 8)
        return nullptr;
    Picture surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    // A surface cairo could not make is an error surface without pixels.
    unsigned char* dst = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS
                             ? cairo_image_surface_get_data(surface.get())
                             : nullptr;
    const guchar* src = gdk_pixbuf_read_pixels(rgba);
    const int src_stride = gdk_pixbuf_get_rowstride(rgba);
    const int dst_stride = cairo_image_surface_get_stride(surface.get());
    if (!dst || !src || src_stride < w * 4 || dst_stride < w * 4) return nullptr;
    // RGBA bytes into cairo's native-endian premultiplied ARGB words.
    for (std::size_t y = 0; y < std::size_t(h); ++y) {
        const guchar* s = src + y * std::size_t(src_stride);
        auto* d = reinterpret_cast<uint32_t*>(dst + y * std::size_t(dst_stride));
        for (int x = 0; x < w; ++x, s += 4) {
            const uint32_t a = s[3];
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            d[x] = (a << 24) | (pre(s[0]) << 16) | (pre(s[1]) << 8) | pre(s[2]);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The layout's objects with their attributes as the DataStore now holds them.
class LayoutView {
public:
    explicit LayoutView(const DataStore& rows) : rows_(rows), layout_(rows.layout()) {
        for (const auto& [key, value] : layout_.attributes) attributes_[lower(trim(key))] = value;
    }

    const Layout& layout() const { return layout_; }

    // The attribute of an object (or "datawindow"), its value when never set otherwise; a
    // "default<tab>expression" value evaluated on the row (its default for row 0 or when the
    // expression does not parse or gives NULL).
    std::string attribute(const LayoutObject* object, const std::string& name, long row = 0) const {
        const std::string owner = object ? lower(object->name) : "datawindow";
        std::string value;
        if (object && object->attributes.count(name)) {
            value = object->attributes.at(name);
        } else if (auto it = attributes_.find(owner + "." + name); it != attributes_.end()) {
            value = it->second;
        } else if (const AttributeSpec* known = find_attribute(object ? object->type : "datawindow", name)) {
            value = known->unset;
        }
        const auto tab = value.find('\t');
        if (tab == std::string::npos) return value;
        const std::string fallback = value.substr(0, tab);
        if (row < 1) return fallback;
        std::string error;
        auto expression = RowExpression::parse(value.substr(tab + 1), layout_, error);
        if (!expression) return fallback;
        const Text result = expression->evaluate(values(row)).as_text();
        return result.is_null() ? fallback : result.value();
    }
    long number(const LayoutObject* object, const std::string& name, long row = 0) const {
        const AttributeSpec* known = find_attribute(object ? object->type : "datawindow", name);
        return to_long(attribute(object, name, row), known ? to_long(known->unset, 0) : 0);
    }

    std::vector<const LayoutObject*> band(const std::string& band) const {
        std::vector<const LayoutObject*> out;
        for (const LayoutObject& o : layout_.objects)
            if (lower(attribute(&o, "band")) == band) out.push_back(&o);
        return out;
    }

    std::string cell_text(const LayoutObject& o, long row) const {
        if (o.type == "text") return attribute(&o, "text", row);
        if (row < 1) return {};
        if (o.type == "column") return rows_.get_item_text(row, o.name).value_or("");
        if (o.type == "compute") {
            std::string error;
            auto expression = RowExpression::parse(attribute(&o, "expression"), layout_, error);
            return expression ? expression->evaluate(values(row)).as_text().value_or("") : std::string();
        }
        return {};
    }

private:
    std::vector<Value> values(long row) const {
        std::vector<Value> v;
        for (const Column& c : layout_.columns) v.push_back(rows_.get_item(row, c.name));
        return v;
    }

    const DataStore& rows_;
    const Layout& layout_;
    std::map<std::string, std::string> attributes_;
};

bool is_lettered(const LayoutObject& o) { return o.type == "column" || o.type == "compute" || o.type == "text"; }

// Draws the bands of one DataStore; stops at the first text that cannot be drawn.
class BandPainter {
public:
    BandPainter(Document& doc, const LayoutView& view, Rendering& result) : doc_(doc), view_(view), result_(result) {}

    // The height of a band on this row, in points: its own, opened by the most any of its
    // texts overflows its box. nullopt when a text cannot be drawn.
    std::optional<double> height(const std::string& band, long row) {
        const auto extra = measure(band, row);
        if (!extra) return std::nullopt;
        return points(std::max(0L, view_.number(nullptr, band + ".height"))) + *extra;
    }

    // Draws the band with its top at `top` (points, in the zoomed content space).
    bool draw(const std::string& band, long row, double top) {
        const auto extra = measure(band, row);
        if (!extra) return false;
        cairo_t* cr = doc_.cr();
        for (const LayoutObject* o : view_.band(band)) {
            if (view_.attribute(o, "visible", row) == "0") continue;
            if (is_lettered(*o)) {
                if (!draw_text(*o, row, top)) return false;
            } else if (o->type == "line") {
                const LayoutColour pen = decode_colour(view_.attribute(o, "pen.color", row), ColourUse::Ink);
                if (!pen.paints()) continue;
                double y1 = points(view_.number(o, "y1", row)), y2 = points(view_.number(o, "y2", row));
                // Below the box that opened, things move down with it.
                if (y1 >= opened_below_) y1 += *extra;
                if (y2 >= opened_below_) y2 += *extra;
                cairo_save(cr);
                set_colour(cr, pen);
                cairo_set_line_width(cr, points(std::max(1L, view_.number(o, "pen.width", row))));
                cairo_move_to(cr, points(view_.number(o, "x1", row)), top + y1);
                cairo_line_to(cr, points(view_.number(o, "x2", row)), top + y2);
                cairo_stroke(cr);
                cairo_restore(cr);
            } else if (o->type == "bitmap") {
                draw_picture(*o, row, top);
            }
        }
        return true;
    }

private:
    std::optional<double> measure(const std::string& band, long row) {
        double extra = 0;
        opened_below_ = 1e300;
        for (const LayoutObject* o : view_.band(band)) {
            if (!is_lettered(*o) || view_.attribute(o, "visible", row) == "0") continue;
            PangoLayout* layout = text_layout(*o, row, look(*o, row).font);
            if (!layout) return std::nullopt;
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            g_object_unref(layout);
            const double box = points(view_.number(o, "height", row));
            const double over = double(logical.height) / PANGO_SCALE - box;
            if (over > extra) {
                extra = over;
                opened_below_ = points(view_.number(o, "y", row) + view_.number(o, "height", row));
            }
        }
        return extra;
    }

    LetteredLook look(const LayoutObject& o, long row) const {
        return decode_lettered([&](const std::string& name) { return view_.attribute(&o, name, row); });
    }

    PangoLayout* text_layout(const LayoutObject& o, long row, const LayoutFont& font) {
        return doc_.text(view_.cell_text(o, row), family_list(font.face), font.points, font.weight, result_.failure);
    }

    bool draw_text(const LayoutObject& o, long row, double top) {
        const LetteredLook look = this->look(o, row);
        PangoLayout* layout = text_layout(o, row, look.font);
        if (!layout) return false;
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double text_width = double(logical.width) / PANGO_SCALE;
        const double text_height = double(logical.height) / PANGO_SCALE;
        const double x = points(view_.number(&o, "x", row)), y = points(view_.number(&o, "y", row));
        const double width = points(view_.number(&o, "width", row));
        // Layouts size their boxes for faces whose single-byte characters are half as wide as a
        // Chinese one; the installed faces draw them a little wider. A text that overflows its
        // box is narrowed to fit, so the last digits of an amount are not lost; only a text
        // that would have to shrink further is cut at the box's edge.
        const double narrowing = text_width > width && width > 0 ? std::max(kNarrowestText, width / text_width) : 1.0;
        const double drawn_width = text_width * narrowing;
        double shift = 0;
        switch (look.alignment) {
            case TextAlignment::Right: shift = width - drawn_width; break;
            case TextAlignment::Centre: shift = (width - drawn_width) / 2; break;
            case TextAlignment::Left: break;
        }
        cairo_t* cr = doc_.cr();
        cairo_save(cr);
        cairo_rectangle(cr, x, top + y, width, std::max(text_height, points(view_.number(&o, "height", row))));
        cairo_clip(cr);
        set_colour(cr, look.ink);
        cairo_translate(cr, x + shift, top + y);
        cairo_scale(cr, narrowing, 1.0);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
        return true;
    }

    void draw_picture(const LayoutObject& o, long row, double top) {
        const std::string file = view_.attribute(&o, "filename", row);
        if (trim(file).empty()) return;
        auto it = pictures_.find(file);
        if (it == pictures_.end()) {
            it = pictures_.emplace(file, read_picture(file)).first;
            if (!it->second) result_.notes.push_back("图片" + file + "无法读取或绘制,不带该图片照常打印");
        }
        cairo_surface_t* picture = it->second.get();
        if (!picture) return;
        const double w = points(view_.number(&o, "width", row)), h = points(view_.number(&o, "height", row));
        const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
        if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
        cairo_t* cr = doc_.cr();
        cairo_save(cr);
        cairo_translate(cr, points(view_.number(&o, "x", row)), top + points(view_.number(&o, "y", row)));
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_scale(cr, w / pw, h / ph);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    Document& doc_;
    const LayoutView& view_;
    Rendering& result_;
    double opened_below_ = 1e300;
    std::map<std::string, Picture> pictures_;
};

double zoom_factor(int zoom) { return zoom >= 1 ? zoom / 100.0 : 1.0; }

// A layout without objects to draw prints its visible columns, a line per row.
std::vector<std::string> column_lines(const DataStore& rows, const LayoutView& view) {
    std::vector<std::string> shown, lines;
    for (const Column& c : view.layout().columns) {
        const LayoutObject column{"column", c.name, {}};
        if (view.attribute(&column, "visible") != "0") shown.push_back(c.name);
    }
    for (long row = 1; row <= rows.row_count(); ++row) {
        std::string line;
        for (std::size_t i = 0; i < shown.size(); ++i)
            line += (i ? " " : "") + rows.get_item_text(row, shown[i]).value_or("");
        lines.push_back(line);
    }
    return lines;
}

// The bands laid out down the pages: every page opens with the header at its top and the
// footer at its bottom, and the bands placed between them, a page break before a band that
// does not fit.
class BandPages {
public:
    BandPages(Document& doc, BandPainter& bands, const LayoutView& view, int zoom, double header, double footer)
        : doc_(doc), bands_(bands), header_(header), footer_(footer) {
        const PageSize page = doc.page();
        z_ = zoom_factor(zoom);
        auto margin = [&](const char* name, long fallback) {
            return points(to_long(view.attribute(nullptr, std::string("print.margin.") + name), fallback));
        };
        left_ = margin("left", kMarginSideUnits);
        top_ = margin("top", kMarginEndUnits);
        const double bottom = margin("bottom", kMarginEndUnits);
        // The content space is zoomed as a whole; its height is what the page holds at that zoom.
        room_ = (page.height - top_ - bottom) / z_;
    }

    bool start_page() {
        cairo_t* cr = doc_.cr();
        doc_.new_page();
        cairo_identity_matrix(cr);
        cairo_translate(cr, left_, top_);
        cairo_scale(cr, z_, z_);
        y_ = 0;
        if (!bands_.draw("header", 0, 0)) return false;
        if (!bands_.draw("footer", 0, room_ - footer_)) return false;
        y_ = header_;
        return true;
    }

    bool place(const std::string& band, long row) {
        auto h = bands_.height(band, row);
        if (!h) return false;
        // A band that does not fit goes to the next page, unless the page is still empty.
        if (y_ + *h > room_ - footer_ && y_ > header_ && !start_page()) return false;
        if (!bands_.draw(band, row, y_)) return false;
        y_ += *h;
        return true;
    }

private:
    Document& doc_;
    BandPainter& bands_;
    double header_, footer_;
    double z_ = 1, left_ = 0, top_ = 0, room_ = 0;
    double y_ = 0;
};

}  // namespace

Rendering render_datastore(const DataStore& rows, PageSize page, int zoom) {
    LayoutView view(rows);
    if (view.layout().objects.empty()) return render_lines(column_lines(rows, view), page, zoom);

    Rendering result;
    Document doc(page);
    BandPainter bands(doc, view, result);
    const auto header = bands.height("header", 0);
    const auto footer = bands.height("footer", 0);
    if (!header || !footer) return result;
    BandPages pages(doc, bands, view, zoom, *header, *footer);
    if (!pages.start_page()) return result;
    for (long row = 1; row <= rows.row_count(); ++row)
        if (!pages.place("detail", row)) return result;
    if (!pages.place("summary", 0)) return result;

    Rendering done = doc.finish();
    done.notes = std::move(result.notes);
    return done;
}

Rendering render_lines(const std::vector<std::string>& gbk_lines, PageSize page, int zoom) {
    Rendering result;
    Document doc(page);
    const double z = zoom_factor(zoom);
    const double left = points(kMarginSideUnits), top = points(kMarginEndUnits), bottom = points(kMarginEndUnits);
    const double room = (page.height - top - bottom) / z;
    cairo_t* cr = doc.cr();
    double y = room;  // a page starts with the first line
    for (const std::string& line : gbk_lines) {
        if (y + kLinePitchPoints > room) {
            doc.new_page();
            cairo_identity_matrix(cr);
            cairo_translate(cr, left, top);
            cairo_scale(cr, z, z);
            y = 0;
        }
        PangoLayout* layout = doc.text(without_printer_commands(line), kCjkMonoFaces, kLineFontPoints, 400, result.failure);
        if (!layout) return result;
        set_colour(cr, LayoutColour{LayoutColour::Kind::WindowText});
        cairo_move_to(cr, 0, y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        y += kLinePitchPoints;
    }
    return doc.finish();
}

}  // namespace tollmere
