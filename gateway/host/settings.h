// Run-time settings of the gateway, from the environment with their defaults:
// ZENTOR_PORT (2000), ZENTOR_PACKET_DELAY_MS (600), ZENTOR_ERASE_DELAY_MS (5000).
#pragma once

#include <chrono>
#include <cstdint>

namespace zentor {

struct GatewaySettings {
    uint16_t port = 2000;
    std::chrono::milliseconds packet_delay{600};
    std::chrono::milliseconds erase_delay{5000};
    // A write that cannot complete within this time marks the connection broken.
    std::chrono::milliseconds write_timeout{10000};

    static GatewaySettings FromEnvironment();
};

}  // namespace zentor
