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
    std::string terminal;  // what a PseudoTerminal process wrote to its terminal
};

// Where a process's standard output goes: its file, a full device, or nowhere (closed).
enum class Stdout { File, DevFull, Closed };

// The terminal and standard input a process has: this process's; or none of its own: a
// session of its own without a controlling terminal and a pipe as stdin that nobody writes to
// until close_input(), so a program that waits for a person waits there; or a session of its own
// whose controlling terminal (and stdin) is a fresh pseudo-terminal nobody types into, so a
// program that prompts on its terminal shows the prompt in the result and then waits.
enum class Console { Inherited, Detached, PseudoTerminal };

class Process {
public:
    // `name` tells the output files apart when several processes share `cwd`. Variables named in
    // `drop` are taken out of the environment.
    Process(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::map<std::string, std::string>& env, const std::string& name = "process",
            const std::vector<std::string>& drop = {"DISPLAY", "WAYLAND_DISPLAY"}, Stdout stdout_to = Stdout::File,
            Console console = Console::Inherited);
    ~Process();  // waits for a process not collected yet
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    ProcessResult wait();
    // The process id until wait() has collected it, for a test that has to end it (kill).
    pid_t pid() const { return pid_; }
    // A detached process's stdin reaches its end; a pseudo-terminal process's terminal hangs up
    // (what it wrote so far is kept for the result). Nothing for an inherited one.
    void close_input();

private:
    void read_terminal();

    pid_t pid_ = -1;
    int input_ = -1;     // the writing end of a detached process's stdin, or the pseudo-terminal's master
    int terminal_ = -1;  // the pseudo-terminal's slave, held so its output stays readable after the end
    std::string terminal_output_;
    long long start_ms_ = 0;
    std::filesystem::path out_, err_;
};

}  // namespace testing_support
