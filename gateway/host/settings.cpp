#include "gateway/host/settings.h"

#include <cstdlib>
#include <string>

#include "gateway/text/text_util.h"

namespace zentor {
namespace {

bool EnvNumber(const char* name, long long lo, long long hi, long long& out) {
    const char* v = std::getenv(name);
    long long n = 0;
    if (!v || !ParseDecimal(v, n) || n < lo || n > hi) return false;
    out = n;
    return true;
}

}  // namespace

GatewaySettings GatewaySettings::FromEnvironment() {
    GatewaySettings s;
    long long n = 0;
    if (EnvNumber("ZENTOR_PORT", 1, 65535, n)) s.port = static_cast<uint16_t>(n);
    if (EnvNumber("ZENTOR_PACKET_DELAY_MS", 0, 3600000, n)) s.packet_delay = std::chrono::milliseconds(n);
    if (EnvNumber("ZENTOR_ERASE_DELAY_MS", 0, 3600000, n)) s.erase_delay = std::chrono::milliseconds(n);
    return s;
}

}  // namespace zentor
