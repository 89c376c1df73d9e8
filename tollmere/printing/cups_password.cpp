#include "tollmere/printing/cups_password.h"

#include <cups/cups.h>

#include <cstdio>

#include "tollmere/base/charset.h"

namespace tollmere::cups {
namespace {

thread_local bool asked = false;

const char* decline(const char*, http_t*, const char*, const char*, void*) {
    asked = true;
    return nullptr;
}

}  // namespace

void decline_passwords() {
    asked = false;
    cupsSetPasswordCB2(decline, nullptr);
}

bool report_password_asked() {
    if (!asked) return false;
    asked = false;
    std::fprintf(stderr, "tollmere: %s%s%s\n", gbk_to_utf8("打印服务").c_str(), cupsServer(),
                 gbk_to_utf8("要求输入密码,本程序不提供密码,请求未完成").c_str());
    std::fflush(stderr);
    return true;
}

}  // namespace tollmere::cups
