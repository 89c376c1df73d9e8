/*
 * Builds and queries the table from port and library names to device paths. The constructor fills
 * the COM and LPT defaults; from_file starts from those and overrides them with the [ports]
 * section, or empties the table when the file was refused. set stores each key upper-cased, and
 * both look-ups upper-case the asked name the same way before searching.
 */
#include "tollmere/system/device_map.h"

#include <cstdlib>

#include "tollmere/base/ini_file.h"

namespace tollmere {

namespace {

// Only ASCII letters are raised; other bytes, UTF-8 in a key for one, pass unchanged.
std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Exactly four characters, so COM9, LPT5 and COM10 are no port names.
bool is_port_name(const std::string& upper_name) {
    if (upper_name.size() != 4) return false;
    const std::string kind = upper_name.substr(0, 3);
    const char n = upper_name[3];
    if (kind == "COM") return n >= '1' && n <= '8';
    if (kind == "LPT") return n >= '1' && n <= '4';
    return false;
}

}  // namespace

DeviceMap::DeviceMap() {
    for (int i = 0; i < 8; ++i) {
        // COMn maps to ttyS(n-1): COM1 is /dev/ttyS0.
        entries_["COM" + std::to_string(i + 1)] = "/dev/ttyS" + std::to_string(i);
    }
    for (int i = 0; i < 4; ++i) {
        entries_["LPT" + std::to_string(i + 1)] = "/dev/lp" + std::to_string(i);
    }
}

DeviceMap DeviceMap::from_file(const std::filesystem::path& file) {
    DeviceMap map;
    // The paths are Linux file names, so the values stay UTF-8.
    NamedIniFile named = read_named_ini(file, "设备映射文件", "ports", IniFile::Charset::Utf8);
    if (!named.refusal.empty()) {
        // A map that was named but not read maps nothing: falling back to the defaults would send
        // a slip or a drawer kick to whatever device this machine has there.
        map.entries_.clear();
        map.read_error_ = std::move(named.refusal);
        return map;
    }
    // Keys not shaped like port names are kept as well; they are what library_device finds.
    for (const auto& [name, path] : named.ini.entries("ports")) map.set(name, path);
    map.warnings_ = std::move(named.warnings);
    return map;
}

DeviceMap DeviceMap::from_environment() {
    const char* file = std::getenv("TOLLMERE_DEVICES");
    if (file == nullptr || *file == '\0') return DeviceMap();
    return from_file(file);
}

std::optional<std::string> DeviceMap::port_path(const std::string& name) const {
    const std::string key = upper(name);
    if (!is_port_name(key)) return std::nullopt;
    const auto it = entries_.find(key);
    // An empty path is how a file disables a port, and it reads as unmapped.
    if (it == entries_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DeviceMap::library_device(const std::string& key) const {
    const std::string k = upper(key);
    // A key shaped like a port name goes through port_path, so the port-name rules hold whichever
    // look-up is used.
    if (is_port_name(k)) return port_path(k);
    const auto it = entries_.find(k);
    if (it == entries_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

void DeviceMap::set(const std::string& name, const std::string& path) { entries_[upper(name)] = path; }

}  // namespace tollmere
