// The registry, kept in an INI file: one section per key path (for example
// [HKEY_LOCAL_MACHINE\Software\Ostrel\Ormbel\4.0\SQLCA]), one line per value. The file is
// $TOLLMERE_REGISTRY, else /etc/tollmere/registry.ini; it holds the database password, so it
// should be readable by its owner only. Key paths and value names ignore ASCII case. The file
// is read by the rules of every INI file (ini_file.h): GBK, or UTF-8 after a byte-order mark,
// its values GBK either way.
#pragma once

#include <string>

#include "tollmere/base/ini_file.h"

namespace tollmere {

class Registry {
public:
    // `path` is the file's Linux path, byte for byte as the file system names it.
    explicit Registry(std::string path);
    // The file named by $TOLLMERE_REGISTRY, or the default path.
    static Registry from_environment();
    static std::string default_path();

    // As given, a Linux path: a line for a person writes it with path_text().
    const std::string& path() const { return path_; }
    // True when the file is a regular file that its group or other users may read.
    bool readable_by_others() const;

    // "" when the file can be read; else a text that names the file and why it cannot be.
    std::string read_error() const;
    // The whole file, read once for start-up, which needs the key path `key_path` in it.
    NamedIniFile read(const std::string& key_path) const;

    // Reads a text value into `value`: 1 on success; -1 when the file, key or value is
    // missing, and then `value` keeps what it held.
    int get(const std::string& key_path, const std::string& value_name, std::string& value) const;

private:
    std::string path_;
};

}  // namespace tollmere
