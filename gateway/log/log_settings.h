// The host's log settings ({"Mark", "SaveDay"} in TXT/CONN.txt): written into the gateway's
// registry file and applied to the daily log. Only decimal integers are stored: any other
// value keeps the stored one and says so in one stderr line; a failing step ends the handling
// with its line, keeping what was written before it.
#pragma once

#include <filesystem>

#include "gateway/files/host_json.h"
#include "gateway/log/daily_log.h"

namespace zentor {

// ${XDG_CONFIG_HOME:-$HOME/.config}/Quorvik/Zentor/registry.ini
std::filesystem::path RegistryFile();

// Writes one string value under [HKEY_CURRENT_USER\Software\Quorvik\Zentor]; false on failure,
// with `error`, when given, holding its errno.
bool WriteRegistryValue(const std::filesystem::path& file, const std::string& name, const std::string& value,
                        int* error = nullptr);

// True when the settings were applied whole (the caller then shows the confirmation). A key
// that is missing or no integer, and a registry file that cannot be written, end it with one
// stderr line, which `failure`, when given, also gets.
bool ApplyLogSettings(const HostJson& settings, const std::filesystem::path& registry, DailyLog& log,
                      std::string* failure = nullptr);

}  // namespace zentor
