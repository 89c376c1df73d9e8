#include "tollmere/printing/cups_client.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "tollmere/base/charset.h"
#include "tollmere/printing/cups_password.h"

namespace tollmere::cups {

namespace {

std::string printer_uri(const std::string& gbk_name) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     gbk_to_utf8(gbk_name).c_str());
    return uri;
}

ipp_t* printer_request(ipp_op_t op, const std::string& gbk_name) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(gbk_name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

bool ok(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

// Sends the request (freed here) and keeps only whether the scheduler accepted it.
bool accepted(ipp_t* request) {
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    report_password_asked();
    return ok(cupsLastError());
}

void new_request() { decline_passwords(); }

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A connection of its own to the scheduler whose exchanges, connecting included, give up
// `limit_ms` after it was made; null when there is none. The deadline is kept by a watch of
// ours that shuts the socket when it passes: libcups reads part of an answer with one wait of
// its own step and no second look, so no step of its can stand for the whole wait. Its step
// is longer than the bound, so an answer that comes within the bound is always read.
struct BoundedConnection {
    explicit BoundedConnection(int limit_ms = kSchedulerWaitMs) : deadline(now_ms() + limit_ms) {
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, limit_ms, nullptr);
        if (!http) {
            timed_out = now_ms() >= deadline;
            return;
        }
        httpSetTimeout(http, limit_ms / 1000.0 + 1, before_deadline, this);
        // A socket of our own on the same connection: should libcups close its descriptor and
        // the number be taken by another file, the watch still shuts only this connection.
        watched_ = fcntl(httpGetFd(http), F_DUPFD_CLOEXEC, 0);
        if (watched_ >= 0) watch_ = std::thread([this] { watch(); });
    }
    ~BoundedConnection() {
        if (watch_.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                done_ = true;
            }
            wake_.notify_one();
            watch_.join();
        }
        if (watched_ >= 0) close(watched_);
        if (http) httpClose(http);
    }
    BoundedConnection(const BoundedConnection&) = delete;
    BoundedConnection& operator=(const BoundedConnection&) = delete;

    // Sends the request (freed here); the answer, or null.
    ipp_t* ask(ipp_t* request, const char* resource) {
        if (!http || expired()) {
            ippDelete(request);
            timed_out = timed_out || expired();
            return nullptr;
        }
        ipp_t* answer = cupsDoRequest(http, request, resource);
        report_password_asked();
        note_expiry();
        return answer;
    }
    // Whether the deadline passed: the socket is shut, or about to be.
    bool expired() const { return cut_ || now_ms() >= deadline; }
    // Whether the watch shut the socket: an exchange that ended before has its whole answer.
    bool cut() const { return cut_; }
    // Leaves in timed_out whether the exchange just ended ran out of time.
    void note_expiry() { timed_out = timed_out || expired(); }

    long long deadline;
    http_t* http = nullptr;
    // Whether an exchange on this connection, connecting included, ran out of time.
    bool timed_out = false;

private:
    static int before_deadline(http_t*, void* connection) {
        return static_cast<BoundedConnection*>(connection)->expired() ? 0 : 1;
    }
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline - now_ms());
        if (wake_.wait_until(lock, until, [this] { return done_; })) return;
        cut_ = true;
        shutdown(watched_, SHUT_RDWR);
    }

    int watched_ = -1;
    std::atomic<bool> cut_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watch_;  // last: started once the rest is there
};

// The OneWaitOnSilence scopes open on this thread, and whether a question in them found the
// scheduler silent or out of reach.
thread_local int silence_scopes = 0;
thread_local bool silence_heard = false;

// A question asked in a scope where the scheduler already failed to answer one is not asked.
bool skip_question() { return silence_scopes > 0 && silence_heard; }
void heard_silence() { silence_heard = silence_scopes > 0; }

void report_silence() {
    std::fprintf(stderr, "tollmere: %s%s%s%d%s\n", gbk_to_utf8("打印服务").c_str(), cupsServer(),
                 gbk_to_utf8("在").c_str(), kSchedulerWaitMs / 1000, gbk_to_utf8("秒内未应答,没有列出打印机").c_str());
    std::fflush(stderr);
}

// Why a connection to the scheduler failed, for a person. libcups says "Host is down" when no
// address took the connection (refused, or no socket at the path): nothing listens there.
std::string unreachable_reason() {
    const char* said = cupsLastErrorString();
    if (said && std::strcmp(said, std::strerror(EHOSTDOWN)) == 0) return gbk_to_utf8("那里没有打印服务在接收连接");
    return said ? said : "";
}

// A scheduler that cannot be reached at all (not running, a wrong CUPS_SERVER) is one line too.
void report_unreachable() {
    std::fprintf(stderr, "tollmere: %s%s%s%s\n", gbk_to_utf8("无法连接打印服务").c_str(), cupsServer(),
                 gbk_to_utf8(",没有列出打印机:").c_str(), unreachable_reason().c_str());
    std::fflush(stderr);
}

// What became of a job whose document did not go through, once it was stopped.
struct JobFate {
    bool printed = false;          // it had printed all the same
    bool may_still_print = false;  // some or all of it may be on paper, or yet to come
    std::string said;              // for the scheduler's line, GBK
};

// Cancels a job that did not take its document and asks what became of it, both within a
// question's bound. Only a job the scheduler says never started processing printed nothing;
// one that cannot be asked about is of unknown outcome, so it may print.
JobFate stop_job(const std::string& gbk_printer, int job) {
    const std::string printer = gbk_to_utf8(gbk_printer);
    BoundedConnection scheduler;
    bool cancelled = false;
    if (scheduler.http && !scheduler.expired()) {
        cancelled = ok(cupsCancelJob2(scheduler.http, printer.c_str(), job, 0)) && !scheduler.cut();
        report_password_asked();
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(gbk_printer).c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "time-at-processing"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* answer = scheduler.ask(request, "/");
    int state = 0;
    bool processed = false;
    if (answer && ok(ippGetStatusCode(answer))) {
        if (ipp_attribute_t* a = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
        // "no-value" until the scheduler first handed the job to its printer.
        processed = ippFindAttribute(answer, "time-at-processing", IPP_TAG_INTEGER) != nullptr ||
                    state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED;
    }
    ippDelete(answer);
    if (state == IPP_JSTATE_COMPLETED) return {true, false, "已打印"};
    const bool ended = state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED;
    if (state != 0 && !processed && (cancelled || ended)) return {false, false, "已取消"};
    if (cancelled) return {false, true, "已取消,可能已部分打印"};
    return {false, true, "未能取消,可能仍会打印"};
}

bool is_text_tag(ipp_tag_t tag) {
    return tag == IPP_TAG_TEXT || tag == IPP_TAG_NAME || tag == IPP_TAG_TEXTLANG || tag == IPP_TAG_NAMELANG;
}

}  // namespace

OneWaitOnSilence::OneWaitOnSilence() { ++silence_scopes; }

OneWaitOnSilence::~OneWaitOnSilence() {
    if (--silence_scopes == 0) silence_heard = false;
}

bool valid_printer_name(const std::string& gbk_name) {
    if (gbk_name.empty() || gbk_name.size() > 127) return false;
    for (unsigned char c : gbk_name) {
        if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' || c == '#') return false;
    }
    return true;
}

std::optional<std::vector<std::string>> printer_names() {
    new_request();
    if (skip_question()) return std::nullopt;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    BoundedConnection scheduler;
    ipp_t* response = scheduler.ask(request, "/");
    if (!response && scheduler.timed_out) {
        report_silence();
        heard_silence();
        return std::nullopt;
    }
    if (!scheduler.http) {
        report_unreachable();
        heard_silence();
        return std::nullopt;
    }
    // A scheduler without queues answers "not found"; that is an empty list, not a failure.
    if (!response && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
    std::vector<std::string> names;
    if (response) {
        if (!ok(ippGetStatusCode(response)) && ippGetStatusCode(response) != IPP_STATUS_ERROR_NOT_FOUND) {
            ippDelete(response);
            return std::nullopt;
        }
        for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
             a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
            names.push_back(utf8_to_gbk(ippGetString(a, 0, nullptr)));
        ippDelete(response);
    }
    return names;
}

bool printer_exists(const std::string& gbk_name) {
    if (!valid_printer_name(gbk_name)) return false;
    auto names = printer_names();
    return names && std::find(names->begin(), names->end(), gbk_name) != names->end();
}

std::string default_printer() {
    new_request();
    if (skip_question()) return "";
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    BoundedConnection scheduler;
    ipp_t* response = scheduler.ask(request, "/");
    if (!response && (scheduler.timed_out || !scheduler.http)) heard_silence();
    std::string name;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
            name = utf8_to_gbk(ippGetString(a, 0, nullptr));
        ippDelete(response);
    }
    return name;
}

bool set_default_printer(const std::string& gbk_name) {
    new_request();
    if (!valid_printer_name(gbk_name)) return false;
    return accepted(printer_request(IPP_OP_CUPS_SET_DEFAULT, gbk_name));
}

std::optional<std::map<std::string, std::string>> printer_attributes(const std::string& gbk_name,
                                                                     const std::vector<std::string>& names) {
    new_request();
    if (!valid_printer_name(gbk_name) || skip_question()) return std::nullopt;
    ipp_t* request = printer_request(IPP_OP_GET_PRINTER_ATTRIBUTES, gbk_name);
    std::vector<const char*> wanted;
    for (const auto& n : names) wanted.push_back(n.c_str());
    if (!wanted.empty())
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(wanted.size()), nullptr,
                      wanted.data());
    BoundedConnection scheduler;
    ipp_t* response = scheduler.ask(request, "/");
    if (!response && (scheduler.timed_out || !scheduler.http)) heard_silence();
    if (!response) return std::nullopt;
    if (!ok(ippGetStatusCode(response))) {
        ippDelete(response);
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
        // The length returned is what the whole value needs, which may be more than was written.
        std::string value(65536, '\0');
        value.resize(std::min(ippAttributeString(a, value.data(), value.size()), value.size() - 1));
        out[ippGetName(a)] = is_text_tag(ippGetValueTag(a)) ? utf8_to_gbk(value) : value;
    }
    ippDelete(response);
    return out;
}

bool modify_printer(const std::string& gbk_name, const std::vector<std::pair<std::string, std::string>>& settings) {
    new_request();
    if (!valid_printer_name(gbk_name)) return false;
    ipp_t* request = printer_request(IPP_OP_CUPS_ADD_MODIFY_PRINTER, gbk_name);
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : settings) {
        if (name == "device-uri")
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, gbk_to_utf8(value).c_str());
        else
            count = cupsAddOption(name.c_str(), gbk_to_utf8(value).c_str(), count, &options);
    }
    cupsEncodeOptions2(request, count, options, IPP_TAG_PRINTER);
    cupsFreeOptions(count, options);
    return accepted(request);
}

bool add_printer(const std::string& gbk_name, const std::string& device_uri) {
    new_request();
    if (!valid_printer_name(gbk_name)) return false;
    ipp_t* request = printer_request(IPP_OP_CUPS_ADD_MODIFY_PRINTER, gbk_name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, gbk_to_utf8(device_uri).c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    return accepted(request);
}

bool delete_printer(const std::string& gbk_name) {
    new_request();
    if (!valid_printer_name(gbk_name)) return false;
    return accepted(printer_request(IPP_OP_CUPS_DELETE_PRINTER, gbk_name));
}

std::optional<std::vector<JobSummary>> active_jobs(const std::string& gbk_name) {
    new_request();
    if (!valid_printer_name(gbk_name)) return std::nullopt;
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, gbk_to_utf8(gbk_name).c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (n < 0) return std::nullopt;
    std::vector<JobSummary> out;
    for (int i = 0; i < n; ++i) {
        const cups_job_t& j = jobs[i];
        JobSummary s;
        s.id = j.id;
        s.printer = utf8_to_gbk(j.dest ? j.dest : "");
        s.user = utf8_to_gbk(j.user ? j.user : "");
        s.title = utf8_to_gbk(j.title ? j.title : "");
        s.format = j.format ? j.format : "";
        s.state_code = j.state;
        const char* keyword = ippEnumString("job-state", j.state);
        s.state = keyword ? keyword : "";
        s.priority = j.priority;
        s.created = static_cast<long long>(j.creation_time);
        out.push_back(std::move(s));
    }
    cupsFreeJobs(n, jobs);
    std::sort(out.begin(), out.end(), [](const JobSummary& a, const JobSummary& b) { return a.id < b.id; });
    return out;
}

PrintOutcome submit_job(const std::string& gbk_printer, const std::string& gbk_title, const std::string& format,
                        const std::string& document, const std::vector<std::pair<std::string, std::string>>& options) {
    new_request();
    if (!valid_printer_name(gbk_printer)) return PrintOutcome::failed("打印机名称无效: " + gbk_printer);
    const std::string printer = gbk_to_utf8(gbk_printer);
    const std::string server = cupsServer();
    auto silence = [&](const std::string& outcome) {
        std::fprintf(stderr, "tollmere: %s%s%s%d%s%s\n", gbk_to_utf8("打印服务").c_str(), server.c_str(),
                     gbk_to_utf8("在").c_str(), kJobWaitMs / 1000, gbk_to_utf8("秒内未应答,").c_str(),
                     gbk_to_utf8(outcome).c_str());
        std::fflush(stderr);
    };
    const auto why = [] { return last_message(); };  // read at once: later requests overwrite it
    BoundedConnection scheduler(kJobWaitMs);
    if (!scheduler.http) {
        if (scheduler.timed_out) silence("未建立打印任务");
        return PrintOutcome::failed(why());
    }
    // The job is made by a request of our own on this connection: the library's cupsCreateJob
    // first asks about the printer on connections of its own that wait a minute a time.
    ipp_t* request = printer_request(IPP_OP_CREATE_JOB, gbk_printer);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, gbk_to_utf8(gbk_title).c_str());
    cups_option_t* opts = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &opts);
    cupsEncodeOptions2(request, count, opts, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, opts, IPP_TAG_JOB);
    cupsFreeOptions(count, opts);
    const std::string uri = printer_uri(gbk_printer);
    int job = 0;
    if (ipp_t* response = scheduler.ask(request, uri.substr(uri.find("/printers/")).c_str())) {
        if (ok(ippGetStatusCode(response)))
            if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(id, 0);
        ippDelete(response);
    }
    if (job <= 0) {
        // A job the scheduler makes after all gets no document, so it prints nothing.
        if (scheduler.timed_out) silence("未建立打印任务");
        return PrintOutcome::failed(why());
    }
    // Each part of the document goes only while the deadline holds: libcups opens a new
    // connection in place of one that was shut, and would wait on that one too.
    bool answered = false;
    if (!scheduler.expired() &&
        cupsStartDocument(scheduler.http, printer.c_str(), job, nullptr, format.c_str(), 1) == HTTP_STATUS_CONTINUE &&
        !scheduler.expired() &&
        cupsWriteRequestData(scheduler.http, document.data(), document.size()) == HTTP_STATUS_CONTINUE &&
        !scheduler.expired())
        answered = ok(cupsFinishDocument(scheduler.http, printer.c_str()));
    // A wait that was cut leaves the last answer's status behind: the cut tells, not the status.
    if (answered && !scheduler.cut()) return PrintOutcome::done(job);
    scheduler.note_expiry();
    // The scheduler's reason goes back in the outcome: the clean-up requests below overwrite it.
    const std::string reason = why();
    const bool silent = scheduler.timed_out;
    const JobFate fate = stop_job(gbk_printer, job);
    if (silent) silence("打印任务" + std::to_string(job) + fate.said);
    if (fate.printed) return PrintOutcome::done(job);
    return PrintOutcome::failed(reason, fate.may_still_print);
}

int last_status() { return int(cupsLastError()); }

std::string last_message() {
    const char* text = cupsLastErrorString();
    return utf8_to_gbk(text ? text : "");
}

std::string scheduler_name() {
    const std::string server = cupsServer();
    // A socket has no port; a host is named with the port asked on it.
    return utf8_to_gbk(server.empty() || server[0] == '/' ? server : server + ":" + std::to_string(ippPort()));
}

}  // namespace tollmere::cups
