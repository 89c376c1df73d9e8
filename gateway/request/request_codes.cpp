/*
 * Maps a four-byte code to its table position plus 10.
 */
#include "gateway/request/request_codes.h"

namespace zentor {

int RequestCodeOf(const std::string& code) {
    static const char* const kCodes[] = {"DL  ", "DC  ", "XF  ", "YECX", "TCCX", "CPTC", "ZZTC"};
    for (int i = 0; i < 7; ++i)
        if (code == kCodes[i]) return i + 10;
    return -1;
}

}  // namespace zentor
