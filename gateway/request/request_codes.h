// The request codes a terminal sends for the host, each with its number (position + 10).
#pragma once

#include <string>

namespace zentor {

enum RequestCode {
    kReqLogin = 10,    // "DL  "
    kReqLogout = 11,   // "DC  "
    kReqPurchase = 12, // "XF  "
    kReqBalance = 13,  // "YECX"
    kReqTCCX = 14,
    kReqCPTC = 15,
    kReqZZTC = 16,
};

// The number of a code that equals an entry exactly, else -1.
int RequestCodeOf(const std::string& code);

}  // namespace zentor
