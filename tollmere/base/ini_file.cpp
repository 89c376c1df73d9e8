#include "tollmere/base/ini_file.h"

#include <fstream>
#include <sstream>

#include "tollmere/base/file_path.h"
#include "tollmere/base/text.h"

namespace tollmere {
namespace {

std::string trim_space_tab(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool same_name(const std::string& a, const std::string& b) { return a.size() == b.size() && lower(a) == lower(b); }

}  // namespace

IniFile IniFile::load(const std::string& gbk_path) {
    std::ifstream in(native_path(gbk_path), std::ios::binary);
    if (!in) return IniFile();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return parse(bytes.str());
}

IniFile IniFile::parse(const std::string& bytes) {
    IniFile ini;
    Section* current = nullptr;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = trim_space_tab(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            std::string name = trim_space_tab(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            ini.sections_.push_back({name, {}});
            current = &ini.sections_.back();
            continue;
        }
        if (!current) continue;  // lines before the first section belong to no section
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;  // a key without "=" has no value: the default stands
        std::string key = trim_space_tab(t.substr(0, eq));
        std::string value = trim_space_tab(t.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->entries.emplace_back(key, value);
    }
    return ini;
}

const IniFile::Section* IniFile::section(const std::string& name) const {
    std::string wanted = trim_space_tab(name);
    for (const Section& s : sections_)
        if (same_name(s.name, wanted)) return &s;
    return nullptr;
}

std::optional<std::string> IniFile::find(const std::string& section_name, const std::string& key) const {
    // As with the Windows profile functions, a section written twice counts once: the first.
    const Section* s = section(section_name);
    if (!s) return std::nullopt;
    std::string wanted = trim_space_tab(key);
    for (const auto& [k, v] : s->entries)
        if (same_name(k, wanted)) return v;
    return std::nullopt;
}

std::string IniFile::read_text(const std::string& section_name, const std::string& key,
                               const std::string& fallback) const {
    return find(section_name, key).value_or(fallback);
}

long IniFile::read_int(const std::string& section_name, const std::string& key, long fallback) const {
    auto v = find(section_name, key);
    if (!v) return fallback;
    const std::string& s = *v;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        n = n * 10 + (s[i++] - '0');
        if (n > 0xFFFFFFFFLL) break;
    }
    return long(std::int32_t(negative ? -n : n));
}

std::string profile_string(const std::string& gbk_path, const std::string& section, const std::string& key,
                           const std::string& fallback) {
    return IniFile::load(gbk_path).read_text(section, key, fallback);
}

long profile_int(const std::string& gbk_path, const std::string& section, const std::string& key, long fallback) {
    return IniFile::load(gbk_path).read_int(section, key, fallback);
}

}  // namespace tollmere
