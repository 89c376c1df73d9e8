// A program started as a process by a test, a bench or a helper: its argument vector (no shell), its
// current directory, this process's environment with some variables replaced or added, and its
// stdout and stderr kept in files of that directory. Several can run at once; wait() collects
// one. No GoogleTest here, so a program that is not a test can start processes too.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/plain/monotonic_clock.h"

namespace testing_support {

struct ProcessResult {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out, err;
    long long elapsed_ms = 0;
};

// Where a process's standard output goes: its file, a full device, or nowhere (closed).
enum class Stdout { File, DevFull, Closed };

class Process {
public:
    // `name` tells the output files apart when several processes share `cwd`. Variables named in
    // `drop` are taken out of the environment.
    Process(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::map<std::string, std::string>& env, const std::string& name = "process",
            const std::vector<std::string>& drop = {"DISPLAY", "WAYLAND_DISPLAY"}, Stdout stdout_to = Stdout::File);
    ~Process();  // waits for a process not collected yet
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    ProcessResult wait();

private:
    pid_t pid_ = -1;
    long long start_ms_ = 0;
    std::filesystem::path out_, err_;
};

}  // namespace testing_support
