// A point-of-sale host as hosts are built: against the installed headers and libtollmere.so,
// without -fexec-charset. The texts it compares with and shows must still be the library's GBK
// bytes. Exit 0 when they are; else one line per text that is not.
#include <tollmere/bill/pre_bill_amounts.h>
#include <tollmere/frame/globals.h>
#include <tollmere/frame/n_global.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const std::string& bytes) {
    std::string out;
    char byte[4];
    for (unsigned char b : bytes) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        out += byte;
    }
    return out;
}

}  // namespace

int main() {
    tollmere::Globals g;
    g.create_gvar();
    struct Case {
        const char* name;
        std::string got;
        std::string gbk;
    };
    // 无点菜记录! and 餐饮前台收银系统 in GBK.
    const std::string no_lines = "\xCE\xDE\xB5\xE3\xB2\xCB\xBC\xC7\xC2\xBC\x21";
    const std::string title = "\xB2\xCD\xD2\xFB\xC7\xB0\xCC\xA8\xCA\xD5\xD2\xF8\xCF\xB5\xCD\xB3";
    const Case cases[] = {
        {"kNoLines", tollmere::kNoLines, no_lines},
        {"kApplicationTitle", tollmere::kApplicationTitle, title},
        {"gvar.apptitle", g.var().apptitle, title},
    };
    int failed = 0;
    for (const Case& c : cases) {
        if (c.got == c.gbk) continue;
        std::printf("%s: got %s, expected %s\n", c.name, hex(c.got).c_str(), hex(c.gbk).c_str());
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
