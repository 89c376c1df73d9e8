#include "testing/plain/process_runner.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/plain/temp_dir.h"

namespace {

using testing_support::Console;
using testing_support::Process;

// A detached process has no terminal to prompt on; a pseudo-terminal one has the pty as its
// controlling terminal (/dev/tty) and as stdin, and what it writes there comes back in the result.
TEST(Process, PseudoTerminalIsTheControllingTerminalAndShowsWhatWasWrittenThere) {
    const struct {
        Console console;
        const char* out;
        const char* terminal;
    } cases[] = {{Console::Detached, "", ""},
                 {Console::PseudoTerminal, "has terminal\nstdin is terminal\n", "Password? "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.console));
        testing_support::TempDir dir;
        Process process("/bin/sh",
                        {"-c", "printf 'Password? ' 2>/dev/null >/dev/tty && echo has terminal;"
                               "test -t 0 && echo stdin is terminal; exit 0"},
                        dir.path(), {}, "sh", {}, testing_support::Stdout::File, c.console);
        const testing_support::ProcessResult result = process.wait();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.terminal, c.terminal);
    }
}

}  // namespace
