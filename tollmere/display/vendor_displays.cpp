// The displays driven through their makers' libraries: the VG210A through HSDisplay.dll
// (fixed port 3, each failing step shows its own message and ends the call) and the WebPrime
// LCD through WebPrime.dll (one-letter commands, no result looked at).
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/port/column_padding.h"

namespace tollmere {

bool CustomerDisplay::vg210a_display_init() {
    const DisplayCall call;
    nvo_external_func& gefunc = g_.efunc();
    const std::string& title = g_.var().apptitle;
    if (!gefunc.hsopendcomm(3, 3)) {
        g_.runtime().message_box(title, "打开客显端口失败!");
        return false;
    }
    if (!gefunc.vg210a_init()) {
        g_.runtime().message_box(title, "初始化客显失败!");
        return false;
    }
    if (!gefunc.vg210a_cls()) {
        g_.runtime().message_box(title, "客显清屏失败!");
        return false;
    }
    return of_displayer_hkvg201a(Text(std::string("Where come to Tarvo")), std::int16_t(1), std::int16_t(2));
}

bool CustomerDisplay::of_displayer_hkvg201a(const Text& as_str, const Nullable<std::int16_t>& ii_row,
                                            const Nullable<std::int16_t>& ii_type) {
    const DisplayCall call;
    const Text line = pad_to_width(trim(printable(as_str)), std::int16_t(20), ii_type);
    if (!g_.efunc().vg210a_display(ii_row.value_or(0), line.value_or(""), 20)) {
        g_.runtime().message_box(g_.var().apptitle, "客显写数据失败!");
        return false;
    }
    return true;
}

void CustomerDisplay::pos_f_displayer_digiwebprime(const Text& /*as_port*/, const Text& as_cnt, const Text& as_type,
                                                   const Text& as_coin) {
    const DisplayCall call;
    nvo_external_func& gefunc = g_.efunc();
    const std::string type = as_type.value_or("");
    const std::string coin = printable(as_coin.value_or(""));
    const std::string count = blanks(10) + printable(as_cnt.value_or(""));
    // The library answers 0 while its device is not connected (none mapped, or it failed to
    // open): the amount is then lost, and one line says so.
    auto shown = [](std::int32_t sent) {
        if (sent == 0) tell_display_dark("客显DIGI-WEBPRIME的设备(设备映射的WEBPRIME)未连接,未显示");
    };
    if (type == "C") {
        const std::int32_t connected = gefunc.connectlcd();
        gefunc.setbl(1);
        const std::int32_t greeted = gefunc.senddatatolcd("--欢迎光临--", "", "", "", "", "");
        shown(connected == 0 ? 0 : greeted);
    } else if (type == "D") {
        gefunc.disconnectlcd();
    } else if (type == "1") {
        shown(gefunc.senddatatolcd("", "", "应收 " + coin, count, "", ""));
    } else if (type == "2") {
        shown(gefunc.senddatatolcd("", "", "", "", "找零 " + coin, count));
    } else if (type == "3") {
        shown(gefunc.senddatatolcd("", "", "金额 " + coin, count, "", ""));
    }
}

}  // namespace tollmere
