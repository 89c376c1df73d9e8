/*
 * Turns INI bytes into an IniFile and answers lookups from it. parse first passes the bytes
 * through ini_text for charset and line ends. It then walks the lines once, keeping sections and
 * their entries in vectors in order of first appearance, with each entry holding the numbers of
 * the lines that wrote it. Lookups scan these vectors with names compared by length and lowered
 * text. read_named_ini turns what parse and ini_text recorded into a refusal or GBK warnings, and
 * profile_string and profile_int reload the file at every call.
 */
#include "tollmere/base/ini_file.h"

#include <climits>
#include <sstream>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/ini_text.h"
#include "tollmere/base/text.h"
#include "tollmere/base/whole_file.h"

namespace tollmere {
namespace {

// Only blank and tab are stripped, and a string holding nothing else comes back empty.
std::string trim_space_tab(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Names of different lengths fail at once, without lowering either one.
bool same_name(const std::string& a, const std::string& b) { return a.size() == b.size() && lower(a) == lower(b); }

// Line numbers joined by commas, as "2,5,9", for the warnings; an empty list gives "".
std::string joined(const std::vector<int>& lines) {
    std::string text;
    for (int n : lines) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

}  // namespace

IniFile IniFile::load(const std::string& gbk_path) { return load_ini_file(native_path(gbk_path)); }

IniFile load_ini_file(const std::filesystem::path& file) {
    std::string bytes;
    // Any nonzero result from read_whole_file yields an empty IniFile, so every lookup returns its
    // fallback.
    if (read_whole_file(file, bytes) != 0) return IniFile();
    return IniFile::parse(bytes);
}

IniFile IniFile::parse(const std::string& bytes, Charset charset) {
    const std::string text = ini_text(bytes, charset).text;
    IniFile ini;
    // An index, not a pointer: the list grows while the file is read.
    std::optional<std::size_t> current;
    std::istringstream in(text);
    std::string line;
    // Counts every line from 1, blank and comment lines included, so the numbers in warnings match
    // the file as an editor shows it.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim_space_tab(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // A missing ']' takes the rest of the line as the name, so "[Ports" names Ports;
            // anything after ']' is dropped.
            std::string name = trim_space_tab(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A section written again goes on where it left off, so a block appended at the end
            // of the file changes what it names, as the person who appended it expects.
            current.reset();
            for (std::size_t i = 0; i < ini.sections_.size(); ++i)
                if (same_name(ini.sections_[i].name, name)) current = i;
            if (!current) {
                ini.sections_.push_back({name, {}});
                current = ini.sections_.size() - 1;
            }
            continue;
        }
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;  // a key without "=" has no value: the default stands
        // Only the line number of a key before any section is kept; its key and value are
        // discarded.
        if (!current) {
            ini.keys_outside_sections_.push_back(number);
            continue;
        }
        std::string key = trim_space_tab(t.substr(0, eq));
        std::string value = trim_space_tab(t.substr(eq + 1));
        // Quotes are removed only when both ends hold the same one: "a" gives a, "a' stays as
        // written, and a lone quote stays because the size is under 2.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        Section& section = ini.sections_[*current];
        // A key keeps the spelling of its first line; later writes change only its value and add
        // their line numbers.
        Entry* earlier = nullptr;
        for (Entry& e : section.entries)
            if (same_name(e.key, key)) earlier = &e;
        if (!earlier) {
            section.entries.push_back({key, value, {number}});
            continue;
        }
        // The last line written counts: a site that appends a line to change a setting gets it.
        earlier->value = value;
        earlier->lines.push_back(number);
    }
    return ini;
}

// The wanted name is trimmed, so " Ports " finds [Ports]; the first match wins.
const IniFile::Section* IniFile::section(const std::string& name) const {
    std::string wanted = trim_space_tab(name);
    for (const Section& s : sections_)
        if (same_name(s.name, wanted)) return &s;
    return nullptr;
}

bool IniFile::has_section(const std::string& name) const { return section(name) != nullptr; }

std::vector<std::pair<std::string, std::string>> IniFile::entries(const std::string& section_name) const {
    std::vector<std::pair<std::string, std::string>> kept;
    if (const Section* s = section(section_name))
        for (const Entry& e : s->entries) kept.emplace_back(e.key, e.value);
    return kept;
}

std::vector<IniFile::Repeat> IniFile::repeated_keys() const {
    std::vector<Repeat> repeats;
    for (const Section& s : sections_)
        for (const Entry& e : s.entries)
            if (e.lines.size() > 1) repeats.push_back({s.name, e.key, e.lines});
    return repeats;
}

std::optional<std::string> IniFile::find(const std::string& section_name, const std::string& key) const {
    const Section* s = section(section_name);
    if (!s) return std::nullopt;
    // Trimmed like the section name; keys were stored trimmed by parse.
    std::string wanted = trim_space_tab(key);
    for (const Entry& e : s->entries)
        if (same_name(e.key, wanted)) return e.value;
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
    // No leading blanks are skipped and no digits need follow: "-" alone or "x" gives 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Counted towards the sign's bound, so a value too large for long stops there instead of
    // wrapping into a small one that would look valid.
    long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const int digit = s[i] - '0';
        // Where long is 64 bits and ends in 7, a positive n of 922337203685477580 takes a 7 to
        // reach LONG_MAX exactly but stops at the bound on an 8. A negative n of
        // -922337203685477580 takes an 8 to reach LONG_MIN exactly.
        if (negative ? n < (LONG_MIN + digit) / 10 : n > (LONG_MAX - digit) / 10)
            return negative ? LONG_MIN : LONG_MAX;
        n = negative ? n * 10 - digit : n * 10 + digit;
    }
    return n;
}

NamedIniFile read_named_ini(const std::filesystem::path& file, const std::string& what, const std::string& section,
                            IniFile::Charset charset, SectionNeed need) {
    NamedIniFile named;
    std::string bytes;
    if (const int error = read_whole_file(file, bytes); error != 0) {
        named.refusal = unreadable_file_text(what, file, error);
        return named;
    }
    // ini_text runs again below only to collect its readings, since parse keeps only the text.
    named.ini = IniFile::parse(bytes, charset);
    const std::string where = what + " " + path_text(file);
    // A file that is read otherwise than it is taken to be written says so, once per reading.
    for (const IniReading reading : ini_text(bytes, charset).readings)
        named.warnings.push_back(where + " " + ini_reading_text(reading));
    // A refusal here still carries the reading warnings gathered above.
    if (need == SectionNeed::Required && !named.ini.has_section(section)) {
        named.refusal = where + " 没有[" + section + "]节";
        return named;
    }
    if (const auto& stray = named.ini.keys_outside_sections(); !stray.empty())
        named.warnings.push_back(where + " 第" + joined(stray) + "行在任何节之前,不读取");
    for (const IniFile::Repeat& r : named.ini.repeated_keys()) {
        // The lines of a UTF-8 file are UTF-8 here; the warning is GBK like every other.
        const std::string name = charset == IniFile::Charset::Utf8 ? utf8_to_gbk(r.key) : r.key;
        const std::string in = charset == IniFile::Charset::Utf8 ? utf8_to_gbk(r.section) : r.section;
        // The value find returns is the one written on r.lines.back(), since parse overwrote it at
        // each later write.
        named.warnings.push_back(where + " [" + in + "] " + name + "写了" + std::to_string(r.lines.size()) + "次(第" +
                                 joined(r.lines) + "行),以最后的第" + std::to_string(r.lines.back()) + "行为准");
    }
    return named;
}

std::string profile_string(const std::string& gbk_path, const std::string& section, const std::string& key,
                           const std::string& fallback) {
    // No cache: the whole file is read and parsed again for each value asked for.
    return IniFile::load(gbk_path).read_text(section, key, fallback);
}

long profile_int(const std::string& gbk_path, const std::string& section, const std::string& key, long fallback) {
    return IniFile::load(gbk_path).read_int(section, key, fallback);
}

}  // namespace tollmere
