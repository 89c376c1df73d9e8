/*
 * Checks that mode-style port lines are parsed into a port name and optional line settings, and
 * that CommandRunner applies an accepted line to the mapped device inside this process instead of
 * running anything. The parser tests fix which spellings are accepted. The runner tests map a
 * pseudo-terminal as COM1 and read back its speed and framing. RunWait answers 0 when the port was
 * set and 1 when the line parsed but its port could not be used. It answers kRunRefused for lines
 * it will not run.
 */
#include "tollmere/system/mode_command.h"

#include <gtest/gtest.h>

#include "testing/pty.h"
#include "tollmere/system/command_runner.h"
#include "tollmere/system/port_handles.h"

namespace tollmere {
namespace {

// Each row gives a line, whether it should parse, and the values expected; the other fields of a
// rejected row are unused. The accepted rows show the port name kept in its own case, a trailing
// colon dropped, a short speed such as 96 read as 9600, and the key=value form. The rejected rows
// cover an unknown parity letter, text after the settings, a bare command, a wrapped shell call
// and a longer program name.
TEST(ModeCommand, LineTable) {
    struct Case {
        const char* line;
        bool ok;
        const char* port;
        std::uint32_t baud;
        Parity parity;
        int data;
        StopBits stop;
    } cases[] = {
        {"mode.com COM1 9600,n,8,1", true, "COM1", 9600, Parity::kNone, 8, StopBits::kOne},
        {"mode.com com1 9600,n,8,1", true, "com1", 9600, Parity::kNone, 8, StopBits::kOne},
        {"mode.com COM2 2400,n,8,1", true, "COM2", 2400, Parity::kNone, 8, StopBits::kOne},
        {"MODE COM3: 96,e,7,2", true, "COM3", 9600, Parity::kEven, 7, StopBits::kTwo},
        {"mode COM4 baud=19200 parity=o data=8 stop=1", true, "COM4", 19200, Parity::kOdd, 8, StopBits::kOne},
        {"mode.com NONE 9600,n,8,1", true, "NONE", 9600, Parity::kNone, 8, StopBits::kOne},
        {"mode.com COM1 9600,q,8,1", false, "", 0, Parity::kNone, 0, StopBits::kOne},
        {"mode.com COM1 9600,n,8,1 & rm -rf /", false, "", 0, Parity::kNone, 0, StopBits::kOne},
        {"mode.com", false, "", 0, Parity::kNone, 0, StopBits::kOne},
        {"cmd.exe /c mode COM1 9600", false, "", 0, Parity::kNone, 0, StopBits::kOne},
        {"mode.comx COM1 9600,n,8,1", false, "", 0, Parity::kNone, 0, StopBits::kOne},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_mode_command(c.line);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.line;
        // Rejected rows stop here, because parsed is empty and the checks below would dereference
        // it.
        if (!c.ok) continue;
        EXPECT_EQ(parsed->port, c.port) << c.line;
        // Each setting is optional, so value_or turns an absent one into the row's default. An
        // unset parity therefore matches a row holding Parity::kNone.
        EXPECT_EQ(parsed->line.baud.value_or(0), c.baud) << c.line;
        EXPECT_EQ(parsed->line.parity.value_or(Parity::kNone), c.parity) << c.line;
        EXPECT_EQ(parsed->line.data_bits.value_or(0), c.data) << c.line;
        EXPECT_EQ(parsed->line.stop_bits.value_or(StopBits::kOne), c.stop) << c.line;
    }
}

// A line giving only a speed leaves parity, data bits and stop bits absent instead of filling in
// defaults.
TEST(ModeCommand, SpeedOnlyKeepsTheRestOfTheLine) {
    const auto parsed = parse_mode_command("mode COM1 1200");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->line.baud.value_or(0), 1200u);
    EXPECT_FALSE(parsed->line.parity);
    EXPECT_FALSE(parsed->line.data_bits);
    EXPECT_FALSE(parsed->line.stop_bits);
}

// COM1 is a fresh pseudo-terminal, LPT1 is a device that is not a serial line, and COM2 is a path
// that does not exist, so each failure case has its own port name.
class RunWaitTest : public ::testing::Test {
protected:
    RunWaitTest() {
        map_.set("COM1", pty_.path());
        map_.set("LPT1", "/dev/null");
        map_.set("COM2", "/nonexistent/ttyS1");
    }
    testing_support::Pty pty_;
    DeviceMap map_;
};

TEST_F(RunWaitTest, ModeLineSetsThePortInProcess) {
    CommandRunner runner(map_);
    // Framing reads as data bits, parity letter and stop bits, so 8,n,2 shows as 8N2.
    EXPECT_EQ(runner.RunWait("mode.com com1 2400,n,8,2", 0), 0);
    EXPECT_EQ(pty_.baud(), 2400u);
    EXPECT_EQ(pty_.framing(), "8N2");
    // Setting the port back checks that every line is applied, not only the first.
    EXPECT_EQ(runner.RunWait("mode.com COM1 9600,n,8,1", 0), 0);
    EXPECT_EQ(pty_.baud(), 9600u);
    EXPECT_EQ(pty_.framing(), "8N1");
}

// A return of 1 means the line parsed but its port could not be set. A nine-data-bit line gets
// kRunRefused, the same answer as a line that is not a mode line at all.
TEST_F(RunWaitTest, FailuresRunNothing) {
    CommandRunner runner(map_);
    struct Case {
        const char* line;
        std::uint16_t code;
    } cases[] = {
        {"mode.com NONE 9600,n,8,1", 1},     // no such port
        {"mode.com COM2 9600,n,8,1", 1},     // mapped to a device this machine lacks
        {"mode.com LPT1 9600,n,8,1", 1},     // not a serial port
        {"mode.com COM1 9600,n,9,1", kRunRefused},
        {"sh -c 'touch /tmp/x'", kRunRefused},
        {"", kRunRefused},
    };
    for (const auto& c : cases) EXPECT_EQ(runner.RunWait(c.line, 0), c.code) << c.line;
    // A null pointer gets the same refusal as the empty line.
    EXPECT_EQ(runner.RunWait(nullptr, 0), kRunRefused);
    // The test takes 38400 as the speed the pseudo-terminal is created with, so any case above
    // that had reconfigured COM1 would show here.
    EXPECT_EQ(pty_.baud(), 38400u) << "the port kept its settings";
}

// A handle held open through PortHandles on the same map makes the runner answer 1 rather than
// reconfigure a port in use.
TEST_F(RunWaitTest, PortHeldOpenElsewhereIsNotChanged) {
    PortHandles holder(map_);
    const Handle h = holder.CreateFileA("COM1", kGenericWrite, 0, nullptr, kOpenExisting, 0, 0);
    ASSERT_GT(h, 0);
    CommandRunner runner(map_);
    EXPECT_EQ(runner.RunWait("mode.com COM1 2400,n,8,1", 0), 1);
    EXPECT_NE(pty_.baud(), 2400u);
}

}  // namespace
}  // namespace tollmere
