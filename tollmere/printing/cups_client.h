// The one place that talks to the print scheduler (libcups). Callers hand in and get back GBK;
// printer names and job text cross to UTF-8 here. The scheduler is the one libcups finds
// (CUPS_SERVER, client.conf, else the local one). Nothing is cached: every call asks afresh.
// Asking for printers waits at most kSchedulerWaitMs: a scheduler that does not answer counts
// as having no printers, and one line on stderr says so. A job waits at most kJobWaitMs, from
// making it to the scheduler's last answer; one that ran out is cancelled and asked about (a
// question's wait) and one stderr line names the scheduler and what became of the job. Each
// bound is kept by this library's own clock, whatever libcups waits per read; an answer that
// comes within it is read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tollmere/printing/print_outcome.h"

namespace tollmere::cups {

// How long a question about printers waits for the scheduler, connecting and answering.
inline constexpr int kSchedulerWaitMs = 3000;
// How long one job waits for the scheduler, from making it to sending and closing its document.
inline constexpr int kJobWaitMs = 10000;

// While one lives on this thread, a scheduler that let a question run out its wait, or could
// not be reached, is not asked again: later questions get no answer at once and no line of
// their own, so a run that lists the printers and then looks for the slip's printer waits and
// says so once. Held by whatever asks several questions in one go; nests.
class OneWaitOnSilence {
public:
    OneWaitOnSilence();
    ~OneWaitOnSilence();
    OneWaitOnSilence(const OneWaitOnSilence&) = delete;
    OneWaitOnSilence& operator=(const OneWaitOnSilence&) = delete;
};

// A queue name the scheduler could hold: 1 to 127 bytes, no control byte, blank, "/", "\",
// "?", "'", "\"" or "#". Checked before a name goes into a request, so a caller's text can
// never name another resource of the scheduler.
bool valid_printer_name(const std::string& gbk_name);

// The scheduler's queues (printers and classes), in its order; nothing when it cannot be asked.
std::optional<std::vector<std::string>> printer_names();
bool printer_exists(const std::string& gbk_name);

// The scheduler's default queue; "" when it has none or cannot be asked.
std::string default_printer();
bool set_default_printer(const std::string& gbk_name);

// Attributes of one queue as text (enums by keyword, resolutions as "300x600dpi", sets joined
// by ","), by attribute name; nothing when the queue is unknown or the scheduler is not there.
std::optional<std::map<std::string, std::string>> printer_attributes(const std::string& gbk_name,
                                                                     const std::vector<std::string>& names);

// Changes settings of a queue the way lpadmin -o does ("copies-default" = "2", "device-uri"
// = "socket://..."); values are GBK texts. false when the scheduler refuses.
bool modify_printer(const std::string& gbk_name, const std::vector<std::pair<std::string, std::string>>& settings);

// A raw queue (no driver) on a device URI; false when refused.
bool add_printer(const std::string& gbk_name, const std::string& device_uri);
bool delete_printer(const std::string& gbk_name);

struct JobSummary {
    int id = 0;
    std::string printer, user, title, format, state;  // GBK; state as its keyword
    int state_code = 0;   // the IPP job-state value
    int priority = 0;
    long long created = 0;  // seconds since the epoch
};
// The jobs of a queue that are not finished yet, oldest first; nothing when it cannot be asked.
std::optional<std::vector<JobSummary>> active_jobs(const std::string& gbk_name);

// Submits one document as one job: printed with the job's number, or not, with the reason. A job
// whose document did not go through is cancelled; unless the scheduler then says it never
// started printing it, the outcome is unknown and may_still_print is set (and a job the
// scheduler says it printed all the same is printed).
PrintOutcome submit_job(const std::string& gbk_printer, const std::string& gbk_title, const std::string& format,
                        const std::string& document, const std::vector<std::pair<std::string, std::string>>& options);

// The scheduler libcups reaches, as a name for a person (GBK): a host, host:port or socket path.
std::string scheduler_name();

// The scheduler's answer to the last request of this thread: its status code and its text.
int last_status();
std::string last_message();

}  // namespace tollmere::cups
