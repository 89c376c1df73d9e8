// A small host of the customer-display routines, as a point-of-sale program would use them:
// start the library (database, settings from the INI file of the current folder), run the
// display start-up of the configured model, then show one amount through that model's driver.
// The amount is the first argument (default 12.50). Exit status 0 when the amount reached the
// display; 1 when the start failed; 2 when it showed nothing: the amount is not a number, the
// configured model has no amount driver here or no serial port (each said in one line that names
// what to change), or the port could not be set up, opened or written (the library's line says).
#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include "tollmere/base/charset.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/printable_text.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/application.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/settings_file.h"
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

// The drivers write to a serial port named COM...; any other setting ("NONE", the default) keeps
// them silent.
bool serial_port(const std::string& port) { return tollmere::upper(tollmere::trim(port)).rfind("COM", 0) == 0; }

// Whether the amount reached the display: false, with its line, when the configured model has no
// amount driver here or its port is none; false when the driver found the display dark, which the
// library has said.
bool show_amount(tollmere::Globals& g, const std::string& amount, const std::string& configured_port) {
    const std::filesystem::path settings = tollmere::settings_file(g.var());
    const std::string file = tollmere::path_text(settings);
    const std::string key = tollmere::upper(tollmere::trim(g.var().gs_custdisp_type));
    for (const AmountDriver& d : kAmountDrivers)
        if (key == tollmere::upper(std::string(d.model))) {
            if (!serial_port(configured_port)) {
                say("客显端口\"" + configured_port + "\"(设置文件" + file +
                    "的custdisp_port)不是串口,金额未显示: 请写custdisp_port=COM1等");
                return false;
            }
            const long dark = tollmere::display_dark_count();
            d.show(g.func(), Text(amount));
            // A set-up that switched the port off has said so, as has a port that was not there.
            return tollmere::display_dark_count() == dark && serial_port(g.var().gs_custdisp);
        }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings, ec))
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
        const std::string configured_port = g.var().gs_custdisp;
        g.func().pos_f_init_cust();
        shown = show_amount(g, amount, configured_port);
    });
    int status = 1;
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { status = app.open("") ? 0 : 1; });
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { app.close(); });
    return status == 0 && !shown ? 2 : status;
}
