// Any bytes as the settings INI file, the device map and the registry file. The settings load's
// reads (texts and numbers of [pos]) answer without fault, the registry file, read from disk,
// answers what the same bytes give as an INI file, and a file with a UTF-8 byte-order mark reads
// as the rest would once converted to GBK.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/ini_text.h"
#include "tollmere/base/registry.h"

namespace {

const char* const kPosKeys[] = {"printflag", "printertype", "printer", "title", "footer", "emptyline",
                                "header_lager", "detail_lager", "custdisp_type", "custdisp_port", "drawer",
                                "drawer_ord", "prt_len", "cutpaper", "HZ", "print_time", "print_time_row"};
const char* const kSqlca = "HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA";
const char* const kSqlcaValues[] = {"DBMS", "Database", "ServerName", "LogId", "LogPass"};

// One file for the whole run, rewritten for each input and removed at the end.
char g_registry_path[] = "/tmp/registry-fuzz-XXXXXX";
const char* registry_path() {
    static const bool made = [] {
        const int fd = mkstemp(g_registry_path);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { unlink(g_registry_path); });
        return true;
    }();
    (void)made;
    return g_registry_path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tollmere::IniFile settings = tollmere::IniFile::parse(bytes);
    for (const char* key : kPosKeys) {
        (void)settings.read_text("pos", key, "dflt");
        (void)settings.read_int("pos", key, 40);
    }
    const tollmere::IniFile devices = tollmere::IniFile::parse(bytes, tollmere::IniFile::Charset::Utf8);
    (void)devices.entries("ports");
    // Every repeat names the lines it was written on, the one that counts last.
    for (const auto& repeat : devices.repeated_keys())
        if (repeat.lines.size() < 2 || repeat.lines.front() >= repeat.lines.back()) __builtin_trap();

    std::ofstream(registry_path(), std::ios::binary | std::ios::trunc) << bytes;
    const tollmere::Registry registry(registry_path());
    const std::string mark = "\xEF\xBB\xBF";
    // With the mark the file is UTF-8, read as its GBK conversion (unless that conversion happens
    // to start with the mark's bytes itself, which would be read as a mark again, or to read as
    // UTF-8 of its own).
    const std::string gbk = bytes.starts_with(mark) ? tollmere::utf8_to_gbk(bytes.substr(mark.size())) : bytes;
    const std::vector<tollmere::IniReading> readings = tollmere::ini_text(gbk, tollmere::IniFile::Charset::Gbk).readings;
    const bool read_otherwise =
        gbk.starts_with(mark) ||
        std::find(readings.begin(), readings.end(), tollmere::IniReading::Utf8WithoutMark) != readings.end();
    const tollmere::IniFile converted = read_otherwise ? settings : tollmere::IniFile::parse(gbk);
    for (const char* name : kSqlcaValues) {
        std::string value = "kept";
        const int found = registry.get(kSqlca, name, value);
        const auto expected = settings.find(kSqlca, name);
        if (found != (expected ? 1 : -1)) std::abort();
        if (value != expected.value_or("kept")) std::abort();
        if (converted.find(kSqlca, name) != expected) std::abort();
    }
    return 0;
}
