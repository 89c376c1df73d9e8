// Printing through the print scheduler: the installed printers, the runtime's plain print job on
// its current printer (open, print a text as a line, close), a job of text lines on a named
// printer, and a DataStore drawn through its layout. Every job is one PDF document drawn by the
// page renderer (zoom scales the drawing; paper size, copies and orientation travel as job
// options). A job that cannot be drawn is not sent: its reason, and a picture left out, are
// each one line on stderr. Sending a job waits for the scheduler within the bounds of
// cups_client.h; what became of it is the PrintOutcome the call returns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tollmere/printing/page_renderer.h"
#include "tollmere/printing/print_outcome.h"

namespace tollmere {

class DataStore;
struct Layout;

struct PageSettings {
    int paper_size = 0;   // a Windows paper number (9 = A4, ...); 0 or unknown keeps the printer's
    int zoom = 100;       // percent of the drawing's size; below 1 counts as 100
    int copies = 1;       // below 1 counts as 1
    int orientation = 0;  // 1 portrait, 2 landscape, anything else the printer's own
};

// The job options that carry the settings to the scheduler.
std::vector<std::pair<std::string, std::string>> job_options(const PageSettings& settings);

// The installed printers in the scheduler's order; empty when there are none or the scheduler
// cannot be reached.
std::vector<std::string> installed_printers();
// The default printer; "" when there is none.
std::string default_printer_name();

// The page the renderer draws on: the paper number's size, else the printer's default media,
// else A4.
PageSize page_size_for(const PageSettings& settings, const std::string& printer);

// One job of the lines on the named printer, in a CJK monospace face. Not printed when the
// printer is not installed, a line cannot be drawn or the scheduler refused the job. No lines,
// no job.
PrintOutcome print_lines(const std::string& printer, const std::string& title, const std::vector<std::string>& lines,
                const PageSettings& settings = {});

// The page settings a layout asks for through its print attributes (names without regard to
// case): "datawindow.print.paper.size" (a paper number), "datawindow.zoom" (percent),
// "datawindow.print.copies", and "datawindow.print.orientation" (1 landscape, 2 portrait, as
// layouts count it). Missing or unreadable attributes keep the defaults.
PageSettings page_settings_of(const Layout& layout);

// A DataStore drawn through its layout (render_datastore) as one job, as print_lines sends it.
PrintOutcome print_datastore(const DataStore& rows, const std::string& printer, const std::string& title,
                    const PageSettings& settings);

// A plain print job's results.
inline constexpr int kPrintDone = 1;
inline constexpr int kPrintFailed = -1;

// A plain print job: texts are collected line by line and go to the printer as one job when
// the job is closed. Results as the runtime gives them: 1 success, -1 failure.
class PrintJob {
public:
    PrintJob(std::string printer, std::string name, PageSettings settings = {});

    PageSettings& settings() { return settings_; }
    const std::string& printer() const { return printer_; }

    // -1 once the job is closed.
    int print(const std::string& line);
    // Sends the lines. 1 when they went (or there were none), -1 when the printer is not
    // installed, the scheduler refused them, or the job was closed before.
    int close();
    // close, with what became of the lines.
    PrintOutcome send();
    // The scheduler's number of the job sent by close; 0 before or when nothing went.
    int job_id() const { return job_id_; }

private:
    std::string printer_;
    std::string name_;
    PageSettings settings_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    int job_id_ = 0;
};

// The runtime's printing state: the printer that plain print jobs go to. One per application
// context; until a printer is selected, jobs go to the default printer of the moment.
class Printing {
public:
    // The selected printer, else the default one; "" when there is neither.
    std::string printer() const;
    // 1 when the printer is installed (it becomes the current one), -1 otherwise.
    int set_printer(const std::string& name);
    // The installed printers as one text, each name followed by a line feed.
    std::string printers() const;
    // A job on the current printer.
    PrintJob open(const std::string& job_name = "") const;

private:
    std::string selected_;
};

}  // namespace tollmere
