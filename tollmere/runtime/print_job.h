// Printing through the print scheduler: the installed printers, the runtime's plain print job on
// its current printer (open, print a text as a line, close), a job of text lines on a named
// printer with paper size, zoom, copies and orientation, and a DataStore printed as such a job.
// Lines are GBK; each job is one document of UTF-8 text, one line per text, each ended by a
// line feed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tollmere {

class DataStore;
struct Layout;

struct PageSettings {
    int paper_size = 0;   // a Windows paper number (9 = A4, ...); 0 or unknown keeps the printer's
    int zoom = 100;       // percent of the normal character size; 100 or below 1 keeps it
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

// One job of the lines on the named printer. The job's number, or 0 when the printer is not
// installed or the scheduler refused the job. No lines, no job: 0.
int print_lines(const std::string& printer, const std::string& title, const std::vector<std::string>& lines,
                const PageSettings& settings = {});

// The page settings a layout asks for through its print attributes (names without regard to
// case): "datawindow.print.paper.size" (a paper number), "datawindow.zoom" (percent),
// "datawindow.print.copies", and "datawindow.print.orientation" (1 landscape, 2 portrait, as
// layouts count it). Missing or unreadable attributes keep the defaults.
PageSettings page_settings_of(const Layout& layout);

// A DataStore as one job: each row one line, the texts of its columns in layout order joined
// by a blank (NULL as nothing); a column whose "<column>.visible" attribute is "0" is left out.
// The job's number, or 0 as print_lines gives it.
int print_datastore(const DataStore& rows, const std::string& printer, const std::string& title,
                    const PageSettings& settings);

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
