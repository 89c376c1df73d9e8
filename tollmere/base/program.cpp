#include "tollmere/base/program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"

extern char** environ;

namespace tollmere {

std::vector<std::string> split_command_line(const std::string& command_line) {
    std::vector<std::string> args;
    std::string current;
    bool in_quotes = false, have = false;
    for (char c : command_line) {
        if (c == '"') {
            in_quotes = !in_quotes;
            have = true;
        } else if ((c == ' ' || c == '\t') && !in_quotes) {
            if (have) args.push_back(current);
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have) args.push_back(current);
    return args;
}

int run_program(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    // Only the program name is read as a path; arguments are just converted to UTF-8.
    std::vector<std::string> native{native_path(argv[0]).string()};
    for (std::size_t i = 1; i < argv.size(); ++i) native.push_back(gbk_to_utf8(argv[i]));
    std::vector<char*> args;
    for (std::string& a : native) args.push_back(a.data());
    args.push_back(nullptr);
    // The child gets stdin, stdout and stderr only: an inherited port descriptor would keep
    // the port's exclusive lock alive for as long as the program runs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    bool has_slash = native[0].find('/') != std::string::npos;
    int rc = has_slash ? posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ)
                       : posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // Not waited for by the caller; reaped here so it leaves no zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return 1;
}

}  // namespace tollmere
