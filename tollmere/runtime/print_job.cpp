/*
 * Maps page settings to print scheduler job options and sends text lines as one plain-text job.
 * Every job goes through print_lines: print_datastore builds the lines from a DataStore's visible
 * columns, and PrintJob buffers lines until close. page_settings_of reads a layout's print
 * attributes into PageSettings, and job_options turns those into copies, media, orientation and
 * pitch. Printing stores only a selected printer name.
 */
#include "tollmere/runtime/print_job.h"

#include <cmath>

#include "tollmere/runtime/charset.h"
#include "tollmere/runtime/cups_client.h"
#include "tollmere/runtime/cups_paper.h"
#include "tollmere/runtime/datastore.h"
#include "tollmere/runtime/layout.h"
#include "tollmere/runtime/layout_statements.h"
#include "tollmere/runtime/text.h"

namespace tollmere {

namespace {

// The scheduler's text filter prints 10 characters per inch and 6 lines per inch; a zoom
// scales both, which is what zooming a page of text means. It takes whole numbers only.
std::string scaled_pitch(int normal, int zoom) {
    // Example: zoom 50 gives 10*100/50 = 20 cpi and 12 lpi; zoom 150 gives 6.67, rounded to 7 cpi,
    // and 4 lpi. A very large zoom rounds to 0 and is raised to 1.
    long pitch = std::lround(double(normal) * 100.0 / zoom);
    return std::to_string(pitch < 1 ? 1 : pitch);
}

// Trimmed so that comparisons with texts such as "0" or "1" match despite surrounding blanks.
std::string attribute(const Layout& layout, const std::string& name) {
    return trim(describe_layout(&layout, "", name));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> job_options(const PageSettings& settings) {
    std::vector<std::pair<std::string, std::string>> options;
    options.emplace_back("copies", std::to_string(settings.copies < 1 ? 1 : settings.copies));
    std::string media = cups::media_for_paper(settings.paper_size);
    if (!media.empty()) options.emplace_back("media", media);
    // In IPP, orientation-requested 3 is portrait and 4 is landscape; any other orientation adds
    // no option, so the printer's own applies.
    if (settings.orientation == 1) options.emplace_back("orientation-requested", "3");
    if (settings.orientation == 2) options.emplace_back("orientation-requested", "4");
    // Zoom 100 or below 1 leaves the pitch alone, which also keeps scaled_pitch from dividing by
    // zero or by a negative.
    if (settings.zoom >= 1 && settings.zoom != 100) {
        options.emplace_back("cpi", scaled_pitch(10, settings.zoom));
        options.emplace_back("lpi", scaled_pitch(6, settings.zoom));
    }
    return options;
}

std::vector<std::string> installed_printers() { return cups::printer_names().value_or(std::vector<std::string>{}); }

std::string default_printer_name() { return cups::default_printer(); }

int print_lines(const std::string& printer, const std::string& title, const std::vector<std::string>& lines,
                const PageSettings& settings) {
    // An empty list or an unknown printer returns 0 before any document is built or sent.
    if (lines.empty() || !cups::printer_exists(printer)) return 0;
    std::string document;
    for (const auto& line : lines) document += line + "\n";
    // Lines stay GBK inside the runtime and become UTF-8 only here, on the way to the scheduler.
    return cups::submit_job(printer, title, "text/plain", gbk_to_utf8(document), job_options(settings));
}

PageSettings page_settings_of(const Layout& layout) {
    PageSettings settings;
    std::string paper = attribute(layout, "datawindow.print.paper.size");
    if (is_number(paper)) settings.paper_size = to_integer(paper);
    std::string zoom = attribute(layout, "datawindow.zoom");
    if (is_number(zoom)) settings.zoom = to_integer(zoom);
    std::string copies = attribute(layout, "datawindow.print.copies");
    if (is_number(copies)) settings.copies = to_integer(copies);
    std::string orientation = attribute(layout, "datawindow.print.orientation");
    // Layouts count 1 as landscape and 2 as portrait, the reverse of PageSettings, so the two are
    // swapped; any other text keeps 0.
    if (orientation == "1") settings.orientation = 2;
    if (orientation == "2") settings.orientation = 1;
    return settings;
}

int print_datastore(const DataStore& rows, const std::string& printer, const std::string& title,
                    const PageSettings& settings) {
    const Layout& layout = rows.layout();
    std::vector<std::string> columns;
    // A column is printed unless its visible attribute reads exactly "0"; any other text keeps it.
    for (const auto& column : layout.columns)
        if (attribute(layout, lower(column.name) + ".visible") != "0") columns.push_back(column.name);
    std::vector<std::string> lines;
    for (long row = 1; row <= rows.row_count(); ++row) {
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) line += " ";
            line += rows.get_item_text(row, columns[i]).value_or("");
        }
        lines.push_back(std::move(line));
    }
    return print_lines(printer, title, lines, settings);
}

PrintJob::PrintJob(std::string printer, std::string name, PageSettings settings)
    : printer_(std::move(printer)), name_(std::move(name)), settings_(settings) {}

int PrintJob::print(const std::string& line) {
    // A closed job takes no more lines; the buffer is sent only by close.
    if (closed_) return -1;
    lines_.push_back(line);
    return 1;
}

int PrintJob::close() {
    if (closed_) return -1;
    closed_ = true;
    // An empty job succeeds without contacting the scheduler, and job_id_ stays 0.
    if (lines_.empty()) return 1;
    job_id_ = print_lines(printer_, name_, lines_, settings_);
    return job_id_ > 0 ? 1 : -1;
}

// The default is asked for each time, so a change of the system default takes effect until a
// printer is selected.
std::string Printing::printer() const { return selected_.empty() ? default_printer_name() : selected_; }

int Printing::set_printer(const std::string& name) {
    if (!cups::printer_exists(name)) return -1;
    selected_ = name;
    return 1;
}

std::string Printing::printers() const {
    std::string text;
    for (const auto& name : installed_printers()) text += name + "\n";
    return text;
}

// The job keeps the printer current at open; a later set_printer does not move it.
PrintJob Printing::open(const std::string& job_name) const { return PrintJob(printer(), job_name); }

}  // namespace tollmere
