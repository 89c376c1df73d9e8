// The tollmere executable started as a process for tests: its own folder as the current
// directory, variables added to this process's environment, and what it wrote to stdout and
// stderr (UTF-8) with its exit status. It sees no display unless `env` names one.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/plain/process_runner.h"
#include "testing/plain/temp_dir.h"

namespace tollmere_run {

namespace fs = std::filesystem;
using testing_support::Console;
using testing_support::Stdout;
using testing_support::TempDir;
using ProcessRun = testing_support::ProcessResult;

// Started by start_tollmere; wait_tollmere() collects it.
struct StartedRun {
    std::unique_ptr<testing_support::Process> process;
};

// `name` tells the output files apart when several runs share `cwd`.
inline StartedRun start_tollmere(const fs::path& cwd, const std::map<std::string, std::string>& env,
                                 const std::vector<std::string>& args = {}, Stdout stdout_to = Stdout::File,
                                 const std::string& name = "tollmere", Console console = Console::Inherited) {
    return {std::make_unique<testing_support::Process>(std::string(TEST_BINARY_DIR) + "/bin/tollmere", args, cwd,
                                                       env, name,
                                                       std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY",
                                                                                "QT_QPA_PLATFORM"},
                                                       stdout_to, console)};
}

inline ProcessRun wait_tollmere(StartedRun& started) { return started.process->wait(); }

// Waits for a run whose peer the test has stopped: should the run not have ended after
// `patience`, `wake` lets the peer go on, so a run that would wait without end still ends (and
// fails the test's bound) instead of hanging it.
inline ProcessRun wait_tollmere_waking(StartedRun& started, std::chrono::seconds patience,
                                       const std::function<void()>& wake) {
    std::promise<void> ended;
    std::thread watchdog([&, done = ended.get_future()] {
        if (done.wait_for(patience) == std::future_status::timeout) wake();
    });
    ProcessRun run = wait_tollmere(started);
    ended.set_value();
    watchdog.join();
    return run;
}

// stderr without the one line that says the print scheduler cannot be reached (the desks of
// these tests have none), for the cases that look at everything else the run wrote.
inline std::string without_scheduler_line(const std::string& err) {
    const std::string unreachable =
        "tollmere: \xE6\x97\xA0\xE6\xB3\x95\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\x8D\xE5\x8A\xA1";  // 无法连接打印服务
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(at, unreachable.size(), unreachable) != 0) kept += err.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The most a run that waits `waits_ms` on a peer may take: those waits, plus three times what a
// like run took just now without them (start-up and the rest, as fast as this machine is at the
// moment), plus 10 s. Far below a wait without end; never missed by a loaded machine.
inline long long bounded_run_ms(long long waits_ms, long long baseline_ms) {
    return waits_ms + 3 * baseline_ms + 10000;
}

// Runs bin/tollmere in `cwd` with the variables in `env` added to (or replacing) this
// process's environment. It sees no display unless `env` names one, so the settings editor
// does not wait for a person.
inline ProcessRun run_tollmere(const fs::path& cwd, const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& args = {}, Stdout stdout_to = Stdout::File) {
    StartedRun started = start_tollmere(cwd, env, args, stdout_to);
    return wait_tollmere(started);
}

}  // namespace tollmere_run
