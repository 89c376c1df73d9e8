// How the direct-driver tests write down what one call should do to the port: each act a
// write (its bytes in hex, or a text given as it is) or a pause, between the port's open and
// its close, in the event tap's own lines. A case table then reads like the display's wire.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "tollmere/display/tests/display_fixture.h"
#include "tollmere/system/event_tap.h"

namespace display_test {

struct Act {
    std::string line;  // the act as the tap records it, with "@" for the port name
    Act(const char* hex) : line(std::string("write @: ") + hex) {}
    Act(int pause_ms) : line("pause " + std::to_string(pause_ms)) {}
    // A write of these bytes, given as text rather than hex.
    static Act text(const std::string& bytes) { return Act("write @: " + tollmere::hex_bytes(bytes), 0); }

private:
    Act(std::string line, int) : line(std::move(line)) {}
};

// One call's record: the open of `port`, the acts, and the close (unless the call keeps it).
inline std::string call(std::initializer_list<Act> acts, const std::string& port = "COM1", bool closes = true) {
    std::string all = "open " + port + "\n";
    for (const Act& act : acts) {
        std::string line = act.line;
        if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, port);
        all += line + "\n";
    }
    if (closes) all += "close " + port + "\n";
    return all;
}

struct DriverCase {
    const char* what;
    std::function<void(tollmere::n_func&)> run;
    std::string expected;  // the whole record of the call ("" for none)
};

// Each case in a fresh context (COM1 a plain file), its whole record compared.
inline void expect_records(std::initializer_list<DriverCase> cases) {
    for (const DriverCase& k : cases) {
        DisplayContext c(DisplayContext::Com1::File);
        k.run(c.gfunc());
        EXPECT_EQ(c.log(), k.expected) << k.what;
    }
}

}  // namespace display_test
