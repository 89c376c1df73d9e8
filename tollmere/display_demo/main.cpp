// A small host of the customer-display routines, as a point-of-sale program would use them:
// start the library (database, settings from the INI file of the current folder), run the
// display start-up of the configured model, then show one amount through that model's driver.
// The amount is the first argument (default 12.50). Exit status 0; 1 when the start failed; 2
// when the amount is not a number or the configured model has no amount driver here, each said
// in one line that names what to change.
#include <array>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include "tollmere/base/charset.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/application.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/runtime/runtime.h"

namespace {

using tollmere::Text;

// The driver a sale calls to show an amount, for the models the demo knows.
struct AmountDriver {
    std::string_view model;
    void (*show)(tollmere::n_func&, const Text&);
};

const std::array<AmountDriver, 4> kAmountDrivers{{
    {"DSP-811", [](tollmere::n_func& f, const Text& a) { f.pos_f_glky_custdisp(a); }},
    {"DIY-POS", [](tollmere::n_func& f, const Text& a) { f.pos_f_diy_custdisp(a, true); }},
    {"亚仿PD-5220",
     [](tollmere::n_func& f, const Text& a) { f.pos_f_custdisp_pd5220(Text(std::string("合计")), a); }},
    {"WINCOR BA63", [](tollmere::n_func& f, const Text& a) { f.pos_f_displayer_wincor_ba63(a); }},
}};

void say(const std::string& gbk) { std::cerr << "tollmere_display_demo: " << tollmere::gbk_to_utf8(gbk) << std::endl; }

std::string known_models() {
    std::string list;
    for (const AmountDriver& d : kAmountDrivers) list += (list.empty() ? "" : "、") + std::string(d.model);
    return list;
}

// false, with its line, when the configured model has no amount driver here.
bool show_amount(tollmere::Globals& g, const std::string& amount) {
    const std::string key = tollmere::upper(tollmere::trim(g.var().gs_custdisp_type));
    for (const AmountDriver& d : kAmountDrivers)
        if (key == tollmere::upper(std::string(d.model))) {
            d.show(g.func(), Text(amount));
            return true;
        }
    const std::string& file = g.var().initfile;
    if (!tollmere::file_exists(file))
        say("没有设置文件" + file + ",客显型号为默认的\"" + g.var().gs_custdisp_type +
            "\": 请在该文件的[pos]节写custdisp_type(可选" + known_models() + ")和custdisp_port");
    else
        say("客显型号\"" + g.var().gs_custdisp_type + "\"(设置文件" + file +
            "的custdisp_type)在本演示中没有显示金额的程序: 可选" + known_models());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string amount = argc > 1 ? tollmere::utf8_to_gbk(argv[1]) : "12.50";
    if (!tollmere::is_number(amount)) {
        say("金额\"" + tollmere::printable(amount) + "\"不是数字,未显示(例: 12.50)");
        return 2;
    }
    tollmere::Runtime runtime;
    bool shown = true;
    tollmere::Application app(runtime, tollmere::Registry::from_environment(), [&](tollmere::Globals& g) {
        g.func().pos_f_init_cust();
        shown = show_amount(g, amount);
    });
    int status = 1;
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { status = app.open("") ? 0 : 1; });
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { app.close(); });
    return status == 0 && !shown ? 2 : status;
}
