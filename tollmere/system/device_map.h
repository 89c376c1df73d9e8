// Where each port name of the original lives on this machine. "COM1".."COM8" default to
// /dev/ttyS0..7 and "LPT1".."LPT4" to /dev/lp0..3; the INI file $TOLLMERE_DEVICES, section
// [ports], read by the rules of every INI file (ini_file.h), overrides them name by name (an
// empty value disables a port); a named file that cannot be read, or that has no [ports], maps
// nothing, so no default device is ever reached by mistake. Any other name maps
// nowhere, so it fails to open as it would on the original. The same section also names the
// devices of the outside libraries that have no port name of their own (for example MBDRAWER).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tollmere {

class DeviceMap {
public:
    // The defaults only.
    DeviceMap();
    // The defaults, overridden by section [ports] of `file`. A file that cannot be read (missing
    // too) or has no [ports] maps no name at all and says why in read_error().
    static DeviceMap from_file(const std::filesystem::path& file);
    // from_file($TOLLMERE_DEVICES), or the defaults when the variable is unset or empty.
    static DeviceMap from_environment();

    // The device path of a port name ("COM1".."COM8", "LPT1".."LPT4", any letter case, no
    // blanks); nothing for any other name or a disabled port.
    std::optional<std::string> port_path(const std::string& name) const;
    // The device path an outside library is given under `key` in [ports]; nothing when unset.
    std::optional<std::string> library_device(const std::string& key) const;

    // Sets one entry (port name or library key), as the file would.
    void set(const std::string& name, const std::string& path);

    // "" unless the map came from a file that could not be read: then the file and the reason,
    // in GBK, for a person.
    const std::string& read_error() const { return read_error_; }
    // A line (GBK) for each thing of the file not read as written: keys before any section, a
    // port named twice (the last line counts).
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::map<std::string, std::string> entries_;  // upper-cased name -> path
    std::string read_error_;
    std::vector<std::string> warnings_;
};

}  // namespace tollmere
