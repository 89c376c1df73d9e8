#include "tollmere/system/device_map.h"

#include <cstdlib>
#include <sstream>

#include "tollmere/base/whole_file.h"

namespace tollmere {

namespace {

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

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
        entries_["COM" + std::to_string(i + 1)] = "/dev/ttyS" + std::to_string(i);
    }
    for (int i = 0; i < 4; ++i) {
        entries_["LPT" + std::to_string(i + 1)] = "/dev/lp" + std::to_string(i);
    }
}

DeviceMap DeviceMap::from_file(const std::filesystem::path& file) {
    DeviceMap map;
    std::string bytes;
    if (const int error = read_whole_file(file, bytes); error != 0) {
        // A map that was named but not read maps nothing: falling back to the defaults would send
        // a slip or a drawer kick to whatever device this machine has there.
        map.entries_.clear();
        map.read_error_ = unreadable_file_text("设备映射文件", file, error);
        return map;
    }
    std::istringstream in(bytes);
    std::string line;
    bool in_ports = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            in_ports = close != std::string::npos && upper(trim(line.substr(1, close - 1))) == "PORTS";
            continue;
        }
        if (!in_ports) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        map.set(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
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
    if (it == entries_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<std::string> DeviceMap::library_device(const std::string& key) const {
    const std::string k = upper(key);
    if (is_port_name(k)) return port_path(k);
    const auto it = entries_.find(k);
    if (it == entries_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

void DeviceMap::set(const std::string& name, const std::string& path) { entries_[upper(name)] = path; }

}  // namespace tollmere
