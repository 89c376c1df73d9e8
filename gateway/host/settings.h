// Run-time settings of the gateway, from the environment with their defaults:
// ZENTOR_PORT (2000), ZENTOR_PACKET_DELAY_MS (600), ZENTOR_ERASE_DELAY_MS (5000). A variable
// that is set is used only when it is entirely decimal digits within its range; anything else
// stops the start (an empty variable counts as not set).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zentor {

struct GatewaySettings {
    uint16_t port = 2000;
    std::chrono::milliseconds packet_delay{600};
    std::chrono::milliseconds erase_delay{5000};
    // A write that cannot complete within this time marks the connection broken.
    std::chrono::milliseconds write_timeout{10000};

    // nullopt when a variable is refused; `why` then names it, its value and its range (GBK).
    static std::optional<GatewaySettings> FromEnvironment(std::string& why);
};

}  // namespace zentor
