// INI files read the way the Windows profile functions read them, one set of rules for every
// file the library reads (settings, device map, registry): GBK bytes, or UTF-8 when the file
// starts with a UTF-8 byte-order mark (the mark is passed over) or holds UTF-8 text that GBK would
// only form by chance, or UTF-16 after its mark (ini_text.h); any line end; section and key names
// compared without regard to ASCII case; values trimmed of blanks and tabs, with one pair of
// enclosing quotes removed; a section written again goes on with its keys, and of a key written
// twice the last counts (start-up warns of it); a line starting with ';' or '#' is a comment; a
// key before the first section belongs to none and is never read; the caller's default comes back
// when the file, the section or the key is missing.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tollmere {

class IniFile {
public:
    // How the values come out: GBK, as the library's texts are, or UTF-8 for a file whose values
    // are Linux paths (the device map). A file without the mark is taken to be in that charset.
    enum class Charset { Gbk, Utf8 };

    // Reads the file; a file that cannot be read is an empty one.
    static IniFile load(const std::string& gbk_path);
    static IniFile parse(const std::string& bytes, Charset charset = Charset::Gbk);

    // The value, or nothing when the section or the key is missing. A key written with an
    // empty value is present: its value is "".
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    std::string read_text(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Leading sign and digits of the value ("12ab" is 12, "ab" is 0), never cut to a narrower
    // type: beyond the range of long the value stops at its bound. `fallback` when missing.
    long read_int(const std::string& section, const std::string& key, long fallback) const;

    bool has_section(const std::string& section) const;
    // The keys and values of the section, each key once (where it was first written) with the
    // value it was last given.
    std::vector<std::pair<std::string, std::string>> entries(const std::string& section) const;
    // The numbers (from 1) of the lines holding a key before the first section.
    const std::vector<int>& keys_outside_sections() const { return keys_outside_sections_; }

    // A key written more than once in its section: the lines (from 1) that wrote it, the last
    // of them the one that counts.
    struct Repeat {
        std::string section;
        std::string key;
        std::vector<int> lines;
    };
    std::vector<Repeat> repeated_keys() const;

private:
    struct Entry {
        std::string key;
        std::string value;
        std::vector<int> lines;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* section(const std::string& name) const;
    std::vector<Section> sections_;
    std::vector<int> keys_outside_sections_;
};

// A file that a person named for start-up, with the section the library reads from it.
struct NamedIniFile {
    IniFile ini;
    // "" when it can be used; else one line (GBK) naming the file and why not: it cannot be read,
    // or it has no such section where the section is required.
    std::string refusal;
    // One line (GBK) naming the file for each thing in it that is not read as written: an
    // encoding or line ends other than it is taken to have, the keys before the first section (all
    // in one line), and each key written twice, with the line that counts.
    std::vector<std::string> warnings;
};
// Whether a file without the section is refused (a device map, a registry profile), or read as
// one where every key takes its default (the settings file, whose defaults are the settings).
enum class SectionNeed { Required, Optional };
// `what` names the kind of file in the texts ("设置文件").
NamedIniFile read_named_ini(const std::filesystem::path& file, const std::string& what, const std::string& section,
                            IniFile::Charset charset, SectionNeed need = SectionNeed::Required);

// The file at that Linux path, GBK; a file that cannot be read is an empty one.
IniFile load_ini_file(const std::filesystem::path& file);

// One-shot reads: the file is read afresh at every call, so an edit shows at the next read.
std::string profile_string(const std::string& gbk_path, const std::string& section, const std::string& key,
                           const std::string& fallback);
long profile_int(const std::string& gbk_path, const std::string& section, const std::string& key, long fallback);

}  // namespace tollmere
