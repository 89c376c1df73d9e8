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
                                 const std::string& name = "tollmere") {
    return {std::make_unique<testing_support::Process>(std::string(TEST_BINARY_DIR) + "/bin/tollmere", args, cwd,
                                                       env, name,
                                                       std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY",
                                                                                "QT_QPA_PLATFORM"},
                                                       stdout_to)};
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

// Runs bin/tollmere in `cwd` with the variables in `env` added to (or replacing) this
// process's environment. It sees no display unless `env` names one, so the settings editor
// does not wait for a person.
inline ProcessRun run_tollmere(const fs::path& cwd, const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& args = {}, Stdout stdout_to = Stdout::File) {
    StartedRun started = start_tollmere(cwd, env, args, stdout_to);
    return wait_tollmere(started);
}

}  // namespace tollmere_run
