#include "gateway/host/settings.h"

#include <cstdlib>

#include "gateway/text/gbk.h"
#include "gateway/text/text_util.h"

namespace zentor {
namespace {

constexpr long long kMaxDelayMs = 3600000;
// A value is shown in the refusal only this far, so that the line stays one short line.
constexpr size_t kShownValueBytes = 40;

struct EnvSetting {
    const char* name;
    long long lo, hi;
    void (*apply)(GatewaySettings&, long long);
};

constexpr EnvSetting kEnvSettings[] = {
    {"ZENTOR_PORT", 1, 65535, [](GatewaySettings& s, long long n) { s.port = static_cast<uint16_t>(n); }},
    {"ZENTOR_PACKET_DELAY_MS", 0, kMaxDelayMs,
     [](GatewaySettings& s, long long n) { s.packet_delay = std::chrono::milliseconds(n); }},
    {"ZENTOR_ERASE_DELAY_MS", 0, kMaxDelayMs,
     [](GatewaySettings& s, long long n) { s.erase_delay = std::chrono::milliseconds(n); }},
};

// The value as the refusal shows it: on one line, whatever bytes the variable holds.
std::string Shown(std::string value) {
    if (value.size() > kShownValueBytes) value = value.substr(0, kShownValueBytes) + "...";
    return Utf8ToGbk(OnOneLine(std::move(value)));
}

}  // namespace

std::optional<GatewaySettings> GatewaySettings::FromEnvironment(std::string& why) {
    GatewaySettings s;
    for (const auto& e : kEnvSettings) {
        const char* v = std::getenv(e.name);
        if (!v || !*v) continue;
        long long n = 0;
        // Digits only: a sign, a blank or a fraction is as much a typing error as a letter.
        if (!AllDigits(v) || !ParseDecimal(v, n) || n < e.lo || n > e.hi) {
            why = std::string("环境变量") + e.name + "的值\"" + Shown(v) + "\"不可用，应为" + std::to_string(e.lo) +
                  "至" + std::to_string(e.hi) + "的整数";
            return std::nullopt;
        }
        e.apply(s, n);
    }
    return s;
}

}  // namespace zentor
