// A private print scheduler for one test: its own configuration, spool, cache, state and log
// folders below the test's temporary folder, reached only through a Unix socket there, with
// CUPS_SERVER pointing at it while it runs. Raw queues deliver to a loopback listener from
// which the test reads each job's bytes; nothing touches the machine's own scheduler.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "testing/plain/scoped_env.h"
#include "testing/plain/temp_dir.h"

namespace testing_support {

class CupsScheduler {
public:
    // Empty when a scheduler can run on this machine, otherwise the reason it cannot.
    static std::string unavailable_reason();

    // Starts the scheduler in `dir` (which it makes reachable for the unprivileged print user)
    // and waits until it answers. Throws with the scheduler's error log when it does not start.
    // The scheduler ends with the thread that started it, so start it on the test's own thread.
    explicit CupsScheduler(const std::filesystem::path& dir);
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    const std::string& socket_path() const { return socket_; }
    // Sends a signal to the scheduler: SIGSTOP makes it one that stops answering mid-way,
    // SIGCONT lets it run again (the destructor lets it run before it stops it).
    void signal(int number) const;

    // A raw queue (UTF-8 name) whose device is this scheduler's loopback listener.
    void add_listener_queue(const std::string& name);
    // A raw queue whose device completes every job without writing anything.
    void add_null_queue(const std::string& name);
    void set_default(const std::string& name);
    // Runs lpadmin with these arguments (no shell) against this scheduler; throws on failure.
    void lpadmin(const std::vector<std::string>& args) const;

    // The bytes of the next connection the listener received, read to its end; nothing when
    // no job arrives within the timeout.
    std::optional<std::string> next_job(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Every attribute of a job as text (ippAttributeString), by attribute name; empty when the
    // scheduler does not know the job.
    std::map<std::string, std::string> job_attributes(int job_id) const;
    // Waits until the job has left the scheduler's queue (completed, aborted or cancelled) and
    // returns its final "job-state" text, or "" on timeout.
    std::string wait_job_done(int job_id, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    std::string error_log() const;

private:
    void start_listener();
    void listen_loop();

    std::filesystem::path root_;
    std::string socket_;
    pid_t pid_ = -1;
    std::optional<ScopedEnv> server_env_;  // CUPS_SERVER on this scheduler while it runs

    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int listen_port_ = 0;
    std::thread listener_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> jobs_;
};

// GoogleTest fixture: a temporary folder and a running private scheduler for each test.
// Skips the test, with the reason, only when the scheduler is not installed.
class CupsSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir temp_;
    std::unique_ptr<CupsScheduler> cups_;
};

// The printing tests' usual scheduler: the queue "前台" delivers to the listener, "sink"
// completes every job without a trace and is the default.
class FrontDeskSchedulerTest : public CupsSchedulerTest {
protected:
    void SetUp() override;
};

}  // namespace testing_support
