// A print scheduler that stops answering at a chosen step, for tests: a Unix socket in front of
// a private scheduler that passes every connection through until it is told to hold. Then the
// document of a job (the request that carries IPP's "last-document", after the request that
// made the job) and all after it on that connection never reach the scheduler, and nothing
// comes back on it; holding everything as well, no connection gets through from then on;
// holding only the answers, the document reaches the scheduler and nothing of what it says
// after that comes back on that connection. What
// does pass goes through unchanged, or, told to, each piece of an answer a set time after the
// scheduler sent it (a slow scheduler or a long way to it), in order, with the body of each
// answer a set time after its head if asked (an answer that comes in parts).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "testing/plain/unix_socket_server.h"

namespace testing_support {

class SchedulerProxy {
public:
    enum class Hold {
        Nothing,
        Documents,                // of every job
        DocumentsThenEverything,  // and once one is held, every connection, new ones too
        AnswersToDocuments,       // a document reaches the scheduler; its answer never comes back
    };

    // Listens on `dir`/proxy.sock for the scheduler at `scheduler_socket`. Throws when it cannot.
    SchedulerProxy(const std::string& scheduler_socket, const std::filesystem::path& dir);
    SchedulerProxy(const SchedulerProxy&) = delete;
    SchedulerProxy& operator=(const SchedulerProxy&) = delete;

    // For CUPS_SERVER.
    const std::string& socket_path() const { return socket_; }
    void hold(Hold what) { hold_ = what; }
    void delay_answers(std::chrono::milliseconds delay,
                       std::chrono::milliseconds head_to_body = std::chrono::milliseconds(0)) {
        delay_ms_ = delay.count();
        head_to_body_ms_ = head_to_body.count();
    }

private:
    void run();

    std::string scheduler_;
    std::string socket_;
    std::atomic<Hold> hold_{Hold::Nothing};
    std::atomic<long long> delay_ms_{0};
    std::atomic<long long> head_to_body_ms_{0};
    UnixSocketServer server_;  // last: stopped before the rest goes
};

}  // namespace testing_support
