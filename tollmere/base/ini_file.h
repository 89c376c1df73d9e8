// INI files read the way the Windows profile functions read them: GBK bytes, section and key
// names compared without regard to ASCII case, values trimmed of blanks and tabs (one pair of
// enclosing quotes removed), only the first of duplicate sections or keys counts, and the
// caller's default comes back when the file, the section or the key is missing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tollmere {

class IniFile {
public:
    // Reads the file; a file that cannot be read is an empty one.
    static IniFile load(const std::string& gbk_path);
    static IniFile parse(const std::string& bytes);

    // The value, or nothing when the section or the key is missing. A key written with an
    // empty value is present: its value is "".
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    std::string read_text(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Leading sign and digits of the value ("12ab" is 12, "ab" is 0); `fallback` when missing.
    long read_int(const std::string& section, const std::string& key, long fallback) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Section* section(const std::string& name) const;
    std::vector<Section> sections_;
};

// One-shot reads: the file is read afresh at every call, so an edit shows at the next read.
std::string profile_string(const std::string& gbk_path, const std::string& section, const std::string& key,
                           const std::string& fallback);
long profile_int(const std::string& gbk_path, const std::string& section, const std::string& key, long fallback);

}  // namespace tollmere
