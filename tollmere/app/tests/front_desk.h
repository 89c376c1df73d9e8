// One front desk's files for the tollmere executable, in a folder of its own: the registry
// profile (readable by its owner only, as an installation keeps it), run/ as the current
// directory at start with its INI file, receipt printers on COM1 and COM2 captured to files,
// COM3 pointing into a folder that does not exist, and every other port switched off so that
// no test reaches a device of this machine. env() points the executable at all of it, with no
// print scheduler.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "testing/plain/temp_dir.h"

namespace tollmere_run {

inline constexpr const char* kProfileSection = "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]\n";
// Forty columns and no pause between printed lines.
inline constexpr const char* kQuickIni = "[pos]\r\nprt_len=40\r\nprint_time_row=0\r\n";

struct FrontDesk {
    testing_support::TempDir dir;
    std::filesystem::path registry = dir / "registry.ini";
    std::filesystem::path run_dir = dir / "run";

    // The profile is written apart (write_profile), since it often names a file of this folder.
    explicit FrontDesk(const std::string& ini = kQuickIni) {
        std::filesystem::create_directories(run_dir);
        dir.write("run/Ormbelv4.ini", ini);
        dir.write("com1.prn", "");
        dir.write("com2.prn", "");
        std::string ports = "[ports]\n";
        for (int n = 1; n <= 8; ++n) {
            const std::string file = n <= 2 ? (dir / ("com" + std::to_string(n) + ".prn")).string()
                                     : n == 3 ? (dir / "missing" / "com3.prn").string()
                                              : std::string();
            ports += "COM" + std::to_string(n) + "=" + file + "\n";
        }
        for (int n = 1; n <= 4; ++n) ports += "LPT" + std::to_string(n) + "=\n";
        dir.write("devices.ini", ports);
    }

    // The registry profile with these lines in its SQLCA section ("DBMS=...\nDatabase=...\n").
    void write_profile(const std::string& sqlca_lines) const {
        dir.write("registry.ini", kProfileSection + sqlca_lines);
        std::filesystem::permissions(registry, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    std::map<std::string, std::string> env(bool development = true) const {
        return {{"TOLLMERE_REGISTRY", registry.string()},
                {"CUPS_SERVER", (dir / "no-scheduler.sock").string()},
                {"TOLLMERE_DEVELOPMENT", development ? "1" : "0"},
                {"TOLLMERE_DEVICES", (dir / "devices.ini").string()}};
    }

    // What the receipt printer on COM1 or COM2 has received.
    std::string printer(int com) const { return testing_support::TempDir::read(dir / ("com" + std::to_string(com) + ".prn")); }
};

}  // namespace tollmere_run
