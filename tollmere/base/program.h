// Starting a program the way the runtime's Run does, without a shell: the program and its
// arguments go to posix_spawn as a vector, nothing is waited for, and the child is reaped in
// the background so it leaves no zombie. The child inherits no descriptor beyond 0, 1 and 2.
// A command line is split at blanks (double quotes group), never interpreted.
#pragma once

#include <string>
#include <vector>

namespace tollmere {

// argv[0] names the program (GBK; a name without "/" is looked up on PATH). 1 when the
// program started, -1 when it could not be started.
int run_program(const std::vector<std::string>& argv);
std::vector<std::string> split_command_line(const std::string& command_line);

}  // namespace tollmere
