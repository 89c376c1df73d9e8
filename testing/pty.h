// A pseudo-terminal that stands in for a serial port in tests: the code under test opens the
// slave side by its path (usually through a device map), the test reads back the exact bytes
// on the master side and the line settings the code applied to the slave.
#pragma once

#include <termios.h>

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

class TempDir;

class Pty {
public:
    // Opens a new pair; throws std::runtime_error when the system has no pseudo-terminals left.
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // The slave's device path (/dev/pts/N), what a device map points a port name at.
    const std::string& path() const { return path_; }

    // Reads until `count` bytes arrived or `timeout_ms` passed; returns what arrived (maybe
    // fewer). Times are plain milliseconds.
    std::string read(std::size_t count, int timeout_ms = 3000) const;
    // Reads whatever arrives until the line has been quiet for `quiet_ms`.
    std::string read_all(int quiet_ms = 300) const;

    // The slave's current settings, as the code under test left them.
    termios settings() const;
    // The slave's output speed as a number of bits per second (0 when unknown).
    unsigned baud() const;
    // Data bits (5..8), parity ('N', 'O', 'E', 'M', 'S') and stop bits (1 or 2) in one text such
    // as "8N1", so a test can compare framing with one string. Linux ptys keep speed and stop
    // bits but always report 8 data bits without parity, whatever was asked: test those two
    // through the settings the code builds, not through the pty.
    std::string framing() const;

private:
    int master_ = -1;
    int slave_ = -1;  // held open so the line and its settings outlive the code's own handles
    std::string path_;
};

// Writes a device map file (section [ports], name=path per entry) into `dir` and returns its
// path, for pointing $TOLLMERE_DEVICES or a DeviceMap at it.
std::filesystem::path write_device_map(const TempDir& dir,
                                       const std::map<std::string, std::string>& ports,
                                       const std::string& file_name = "devices.ini");

// A device that takes no byte (every write fails with "no space left"), for a port mapped to
// it: a node of /dev/full's own device made in `dir`, so the port's lock is this test's alone
// and never meets another test's on the one /dev/full. Where no node can be made (no right to,
// or a file system without devices), /dev/full itself.
std::filesystem::path full_device(const TempDir& dir);

}  // namespace testing_support
