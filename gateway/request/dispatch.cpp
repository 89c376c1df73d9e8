/*
 * Routes one terminal message by exact matches first (SJCX, LINK, a TEST prefix, download
 * reports), then by its first four bytes as a request code; a code not in the table is dropped.
 */
#include "gateway/request/dispatch.h"

#include "gateway/request/request_codes.h"

namespace zentor {

void DispatchMessage(const std::string& text, MessageHandler& handler) {
    if (text == "SJCX") return handler.AnswerTime();
    if (text == "LINK") return handler.AnswerLink();
    if (text.compare(0, 4, "TEST") == 0 && text.size() >= 4) return handler.AnswerTest(text);
    if (text == "XZWC" || text == "XZSB") return;  // a terminal's report after a download
    const int code = RequestCodeOf(text.substr(0, 4));
    if (code < 0) return;
    handler.ForwardRequest(code, text);
}

std::array<uint8_t, 6> TimeBytes(const std::tm& t) {
    // tm_year counts from 1900, so tm_year 125 gives 25; tm_mon counts from 0, hence the + 1.
    return {static_cast<uint8_t>((t.tm_year + 1900 - 2000) & 0xFF), static_cast<uint8_t>(t.tm_mon + 1),
            static_cast<uint8_t>(t.tm_mday), static_cast<uint8_t>(t.tm_hour),
            static_cast<uint8_t>(t.tm_min), static_cast<uint8_t>(t.tm_sec)};
}

}  // namespace zentor
