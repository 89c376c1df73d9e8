/*
 * Turns page settings and text lines or a DataStore into a print job. page_size_for picks the page
 * the renderer draws on, render_lines or render_datastore draws the PDF, and submit either reports
 * the renderer's notes and failure on stderr or hands the document to the scheduler with
 * job_options. PrintJob collects lines until send closes it. Printing decides which printer a new
 * job uses at the moment the job is opened.
 */
#include "tollmere/printing/print_job.h"

#include <iostream>
#include <optional>

#include "tollmere/base/charset.h"
#include "tollmere/base/text.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/layout.h"
#include "tollmere/datawindow/layout_statements.h"
#include "tollmere/printing/cups_client.h"
#include "tollmere/printing/cups_paper.h"

namespace tollmere {

namespace {

// 254 tenths of a millimetre make an inch of 72 points, so A4's 2100 × 2970 becomes about 595.3 ×
// 841.9 points.
constexpr double kPointsPerTenthMillimetre = 72.0 / 254.0;
constexpr const char* kProgram = "tollmere: ";

std::string attribute(const Layout& layout, const std::string& name) {
    return trim(describe_layout(&layout, "", name));
}

// There is no page when the media is unknown or a side is under one tenth of a millimetre, so the
// caller falls through to its next choice.
std::optional<PageSize> media_page(const std::string& media) {
    auto size = cups::media_dimensions(media);
    if (!size || size->width < 1 || size->length < 1) return std::nullopt;
    return PageSize{size->width * kPointsPerTenthMillimetre, size->length * kPointsPerTenthMillimetre};
}

// Sends what the renderer drew, or says on stderr why nothing goes.
PrintOutcome submit(const Rendering& drawn, const std::string& printer, const std::string& title, const PageSettings& settings) {
    // Notes are written even when the drawing failed, and before the failure itself.
    for (const std::string& note : drawn.notes) std::cerr << kProgram << gbk_to_utf8(note) << std::endl;
    if (!drawn.ok()) {
        std::cerr << kProgram << gbk_to_utf8(drawn.failure) << std::endl;
        return PrintOutcome::failed(drawn.failure);
    }
    return cups::submit_job(printer, title, "application/pdf", drawn.document, job_options(settings));
}

PrintOutcome not_installed(const std::string& printer) { return PrintOutcome::failed("打印机[" + printer + "]未安装"); }

}  // namespace

std::vector<std::pair<std::string, std::string>> job_options(const PageSettings& settings) {
    std::vector<std::pair<std::string, std::string>> options;
    // Zoom never becomes an option; it only scales the drawing.
    options.emplace_back("copies", std::to_string(settings.copies < 1 ? 1 : settings.copies));
    std::string media = cups::media_for_paper(settings.paper_size);
    if (!media.empty()) options.emplace_back("media", media);
    // These values follow IPP's orientation-requested, where 3 is portrait and 4 is landscape; any
    // other orientation sends no option and leaves the printer's own.
    if (settings.orientation == 1) options.emplace_back("orientation-requested", "3");
    if (settings.orientation == 2) options.emplace_back("orientation-requested", "4");
    return options;
}

std::vector<std::string> installed_printers() { return cups::printer_names().value_or(std::vector<std::string>{}); }

std::string default_printer_name() { return cups::default_printer(); }

PageSize page_size_for(const PageSettings& settings, const std::string& printer) {
    // The paper number wins over the printer's media-default, which wins over the A4 of PageSize's
    // defaults.
    if (auto page = media_page(cups::media_for_paper(settings.paper_size))) return *page;
    if (auto attributes = cups::printer_attributes(printer, {"media-default"}))
        if (auto page = media_page((*attributes)["media-default"])) return *page;
    return PageSize{};
}

PrintOutcome print_lines(const std::string& printer, const std::string& title, const std::vector<std::string>& lines,
                         const PageSettings& settings) {
    // An empty list fails with an empty reason before the printer is even looked up.
    if (lines.empty()) return PrintOutcome::failed("");
    if (!cups::printer_exists(printer)) return not_installed(printer);
    return submit(render_lines(lines, page_size_for(settings, printer), settings.zoom), printer, title, settings);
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
    // Layouts count 1 as landscape and 2 as portrait, the reverse of PageSettings, so the numbers
    // are swapped.
    if (orientation == "1") settings.orientation = 2;
    if (orientation == "2") settings.orientation = 1;
    return settings;
}

PrintOutcome print_datastore(const DataStore& rows, const std::string& printer, const std::string& title,
                             const PageSettings& settings) {
    if (!cups::printer_exists(printer)) return not_installed(printer);
    return submit(render_datastore(rows, page_size_for(settings, printer), settings.zoom), printer, title, settings);
}

PrintJob::PrintJob(std::string printer, std::string name, PageSettings settings)
    : printer_(std::move(printer)), name_(std::move(name)), settings_(settings) {}

int PrintJob::print(const std::string& line) {
    if (closed_) return kPrintFailed;
    // Lines are only kept here; nothing reaches the scheduler until close or send.
    lines_.push_back(line);
    return kPrintDone;
}

int PrintJob::close() { return send().printed ? kPrintDone : kPrintFailed; }

PrintOutcome PrintJob::send() {
    if (closed_) return PrintOutcome::failed("打印任务已关闭");
    // The job is marked closed before sending, so a failed send cannot be retried and later prints
    // return -1.
    closed_ = true;
    // No lines count as done without asking the scheduler, and job_id stays 0.
    if (lines_.empty()) return PrintOutcome::done();
    const PrintOutcome outcome = print_lines(printer_, name_, lines_, settings_);
    job_id_ = outcome.job;
    return outcome;
}

// The printer is resolved on each call, so a Printing with nothing selected follows changes of the
// default printer.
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

// The job takes the printer of this moment and default PageSettings.
PrintJob Printing::open(const std::string& job_name) const { return PrintJob(printer(), job_name); }

}  // namespace tollmere
