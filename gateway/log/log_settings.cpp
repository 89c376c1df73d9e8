#include "gateway/log/log_settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "gateway/files/exchange_files.h"
#include "gateway/files/file_bounds.h"
#include "gateway/log/show_message.h"
#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

const char kSection[] = "[HKEY_CURRENT_USER\\Software\\Quorvik\\Zentor]";

bool SameKey(const std::string& line, const std::string& name) {
    std::string t = Trim(line);
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    std::string k = Trim(t.substr(0, eq));
    if (k.size() != name.size()) return false;
    for (size_t i = 0; i < k.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(k[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

}  // namespace

std::filesystem::path RegistryFile() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::filesystem::path(h) / ".config";
    } else {
        base = "/tmp";
    }
    return base / "Quorvik" / "Zentor" / "registry.ini";
}

bool WriteRegistryValue(const std::filesystem::path& file, const std::string& name, const std::string& value,
                        int* error) {
    int why = 0;
    auto failed = [&](int e) {
        if (error) *error = e;
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return failed(ec.value());
    std::vector<std::string> lines;
    // A missing file is an empty registry; one that cannot be read is left as it is rather
    // than replaced by the one value.
    if (!ReadTextLines(file, lines, kMaxRegistryFileBytes, &why) && why != ENOENT) return failed(why);
    size_t section = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (Trim(lines[i]) == kSection) section = i;
    if (section == lines.size()) lines.push_back(kSection);
    size_t end = section + 1;
    while (end < lines.size() && Trim(lines[end]).rfind("[", 0) != 0) ++end;
    bool replaced = false;
    for (size_t i = section + 1; i < end; ++i) {
        if (SameKey(lines[i], name)) {
            lines[i] = name + "=" + value;
            replaced = true;
        }
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<long>(end), name + "=" + value);
    if (!WriteTextFile(file, lines, nullptr, &why)) return failed(why);
    return true;
}

bool ApplyLogSettings(const HostJson& settings, const std::filesystem::path& registry, DailyLog& log,
                      std::string* failure) {
    const auto fail = [&](const std::string& line) {
        ShowMessage(line);
        if (failure) *failure = line;
        return false;
    };
    std::string why;
    auto mark = settings.Get("Mark", &why);
    auto day = mark ? settings.Get("SaveDay", &why) : std::nullopt;
    if (!mark || !day) return fail("日志设置未保存：" + why);
    // Only a decimal integer is stored: any other text (a line break above all) could write
    // more than one value into the registry file. The stored value stays as it was.
    auto decimal = [&](const char* key, const std::string& text, long long& value) {
        if (ParseDecimal(text, value)) return true;
        return fail(std::string("日志设置\"") + key + "\"不是十进制整数，保留原值");
    };
    // Settings the host believes saved must not vanish in silence: a registry file that
    // cannot be written says where and why.
    auto store = [&](const char* name, const std::string& value) {
        int error = 0;
        if (WriteRegistryValue(registry, name, value, &error)) return true;
        return fail("日志设置无法存入" + Utf8ToGbk(registry.string()) + "：" + FileErrorText(error, kMaxRegistryFileBytes));
    };
    long long value = 0;
    if (!decimal("Mark", *mark, value)) return false;
    if (!store("save_log", *mark)) return false;
    log.SetSaveLog(value);
    if (!decimal("SaveDay", *day, value)) return false;
    if (!store("save_duration", *day)) return false;
    log.SetSaveDuration(value);
    return true;
}

}  // namespace zentor
