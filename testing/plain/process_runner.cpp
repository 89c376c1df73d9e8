/*
 * Starts a program with posix_spawn and later reaps it. The constructor builds the environment,
 * the argument vector and file actions that point stdout and stderr at files in cwd and change
 * into it. For a detached or pseudo-terminal console it also sets up a new session and a stdin.
 * wait() reaps the process once and gathers its status, the two files and the terminal's output.
 * close_input() drains the terminal before closing it.
 */
#include "testing/plain/process_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "testing/plain/temp_dir.h"

extern char** environ;

namespace testing_support {

Process::Process(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const std::map<std::string, std::string>& env, const std::string& name,
                 const std::vector<std::string>& drop, Stdout stdout_to, Console console)
    : out_(cwd / (name + ".out")), err_(cwd / (name + ".err")) {
    std::vector<std::string> env_lines;
    for (char** e = environ; *e; ++e) {
        const std::string line = *e;
        // A line without '=' counts whole as its key.
        const std::string key = line.substr(0, line.find('='));
        if (!env.count(key) && std::find(drop.begin(), drop.end(), key) == drop.end()) env_lines.push_back(line);
    }
    // Overrides come after the filtered inherited lines, so each overridden key appears once.
    for (const auto& [k, v] : env) env_lines.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers point into env_lines and argv_s, which must stay alive until posix_spawn
    // below.
    for (auto& l : env_lines) envp.push_back(l.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With Closed, the child starts with descriptor 1 closed, so its writes there fail.
    if (stdout_to == Stdout::File)
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (stdout_to == Stdout::DevFull)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The chdir runs after the opens, so out_ and err_ resolve against this process's directory
    // even when cwd is relative.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    int input[2] = {-1, -1};
    if (console == Console::Detached) {
        // O_CLOEXEC keeps both ends out of other children. The dup2 onto 0 still hands this child
        // the read end, because dup2 clears the flag.
        if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the stdin of " + program);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    } else if (console == Console::PseudoTerminal) {
        char slave_path[256] = {};
        if (openpty(&input[1], &terminal_, slave_path, nullptr, nullptr) != 0)
            throw std::runtime_error("no pseudo-terminal for " + program);
        // Other processes started meanwhile must not hold the master, or closing it would hang
        // nothing up.
        for (const int fd : {input[1], terminal_}) fcntl(fd, F_SETFD, FD_CLOEXEC);
        // The master is non-blocking so that read_terminal stops at EAGAIN instead of blocking
        // once the buffered output is read.
        fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
        // setsid runs before the file actions, and a session leader without a terminal that
        // opens one without O_NOCTTY takes it as its controlling terminal.
        posix_spawn_file_actions_addopen(&actions, 0, slave_path, O_RDWR, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    // Taken just before the spawn; wait() subtracts it to get elapsed_ms.
    start_ms_ = monotonic_ms();
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent never reads the pipe, so it closes its copy of the read end.
    if (input[0] >= 0) close(input[0]);
    // input_ is the pipe's write end, the pseudo-terminal master, or -1 for an inherited console.
    input_ = input[1];
    if (rc != 0) {
        close_input();
        if (terminal_ >= 0) close(terminal_);
        throw std::runtime_error("cannot start " + program);
    }
}

Process::~Process() {
    // Input is closed first, so a child waiting on stdin sees its end or a hangup before wait
    // blocks on it.
    close_input();
    if (pid_ > 0) wait();
    if (terminal_ >= 0) close(terminal_);
}

// Drains the terminal first, so what the process wrote before the hangup is kept for the result.
void Process::close_input() {
    read_terminal();
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void Process::read_terminal() {
    if (terminal_ < 0 || input_ < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(input_, buf, sizeof buf);
        if (n > 0)
            terminal_output_.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

ProcessResult Process::wait() {
    ProcessResult result;
    if (pid_ <= 0) return result;
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    result.elapsed_ms = monotonic_ms() - start_ms_;
    // For example, a process killed by SIGKILL (9) reports 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = TempDir::read(out_);
    result.err = TempDir::read(err_);
    // Reads after reaping; the slave held in terminal_ keeps the master readable. After
    // close_input has run, this adds nothing, and the output drained then is returned.
    read_terminal();
    result.terminal = terminal_output_;
    return result;
}

}  // namespace testing_support
