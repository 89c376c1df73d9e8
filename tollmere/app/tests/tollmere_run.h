// The tollmere executable started as a process for tests: its own folder as the current
// directory, variables added to this process's environment, and what it wrote to stdout and
// stderr (UTF-8) with its exit status. It sees no display unless `env` names one.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

extern char** environ;

namespace tollmere_run {

namespace fs = std::filesystem;
using testing_support::TempDir;

inline long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

struct ProcessRun {
    int status = -1;
    std::string out;  // UTF-8
    std::string err;  // UTF-8
    long long elapsed_ms = 0;
};

// Where the run's standard output goes: a file read back, a full device, or nowhere (closed).
enum class Stdout { File, DevFull, Closed };

// Starts bin/tollmere in `cwd` (see run_tollmere); wait_tollmere() collects it.
struct StartedRun {
    pid_t pid = -1;
    fs::path cwd;
    long long start_ms = 0;
};
inline StartedRun start_tollmere(const fs::path& cwd, const std::map<std::string, std::string>& env,
                                 const std::vector<std::string>& args = {}, Stdout stdout_to = Stdout::File) {
    const std::string exe = std::string(TEST_BINARY_DIR) + "/bin/tollmere";
    std::vector<std::string> env_lines;
    for (char** e = environ; *e; ++e) {
        std::string line = *e;
        const std::string name = line.substr(0, line.find('='));
        if (!env.count(name) && name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
            env_lines.push_back(line);
    }
    for (const auto& [k, v] : env) env_lines.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& l : env_lines) envp.push_back(l.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s{exe};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    const fs::path out_file = cwd / "stdout.txt";
    const fs::path err_file = cwd / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_to == Stdout::File)
        posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (stdout_to == Stdout::DevFull)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    StartedRun started{-1, cwd, monotonic_ms()};
    const int rc = posix_spawn(&started.pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) ADD_FAILURE() << "cannot start " << exe;
    return started;
}

inline ProcessRun wait_tollmere(const StartedRun& started) {
    ProcessRun run;
    if (started.pid < 0) return run;
    const fs::path out_file = started.cwd / "stdout.txt";
    const fs::path err_file = started.cwd / "stderr.txt";
    int wstatus = 0;
    waitpid(started.pid, &wstatus, 0);
    run.elapsed_ms = monotonic_ms() - started.start_ms;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = TempDir::read(out_file);
    run.err = TempDir::read(err_file);
    return run;
}

// Runs bin/tollmere in `cwd` with the variables in `env` added to (or replacing) this
// process's environment. It sees no display unless `env` names one, so the settings editor
// does not wait for a person.
inline ProcessRun run_tollmere(const fs::path& cwd, const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& args = {}, Stdout stdout_to = Stdout::File) {
    return wait_tollmere(start_tollmere(cwd, env, args, stdout_to));
}

}  // namespace tollmere_run
