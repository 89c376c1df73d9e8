// The customer-display start-up: the configured model's port set-up, then its greeting,
// both read from the model table. The greeting runs whatever the set-up did; each driver
// decides for itself whether its display can be reached. A model name the table does not
// know, and a set-up that leaves the display without its port, are told in one stderr line
// each: the drivers then stay silent, as they do for a desk without a display.
#include "tollmere/frame/customer_display.h"

#include <string>

#include "tollmere/base/text.h"
#include "tollmere/display/display_models.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/port/port_number.h"
#include "tollmere/port/port_setup.h"

namespace tollmere {
namespace {

Text T(std::string_view s) { return Text(std::string(s)); }

// The speed is set through the serial helper library on the platforms that report it (5 = 0,
// 6 = 4), and by the mode line everywhere else.
void platform_setup(Globals& g, std::int16_t baud) {
    n_global& gvar = g.var();
    nvo_external_func& gefunc = g.efunc();
    if (gvar.sysenv.member(5) == 0 && gvar.sysenv.member(6) == 4)
        gefunc.com_init(com_port_number(gvar.gs_custdisp), baud);
    else
        gefunc.runwait("mode.com " + gvar.gs_custdisp + " " + number_text(baud) + ",n,8,1", 0);
}

// A port the set-up cannot make a serial line of (a device that is no serial line, or a plain
// file) leaves the setting "NONE", after which every driver call is silent.
void tell_serial_setup_failed(Globals& g, const std::string& port, std::int16_t baud) {
    tell_display_dark("客显" + g.var().gs_custdisp_type + "的端口" + port + "无法设为" + number_text(baud) +
                      "波特的串口(无法打开或不是串口设备),客显不显示");
}

void set_up_port(Globals& g, CustomerDisplay& self, PortSetup setup) {
    n_global& gvar = g.var();
    nvo_external_func& gefunc = g.efunc();
    const std::string port = gvar.gs_custdisp;
    switch (setup) {
        case PortSetup::kPlatform9600: platform_setup(g, 9600); break;
        case PortSetup::kPlatform2400: platform_setup(g, 2400); break;
        case PortSetup::kHelper9600: gefunc.com_init(com_port_number(port), 9600); break;
        case PortSetup::kHelper2400: gefunc.com_init(com_port_number(port), 2400); break;
        case PortSetup::kInitPort9600:
            gvar.gs_custdisp = init_port(g, T(port), 9600, 8, 0, 1).value_or("NONE");
            if (upper(gvar.gs_custdisp) == "NONE") tell_serial_setup_failed(g, port, 9600);
            break;
        case PortSetup::kPosInitPort2400:
            gvar.gs_custdisp = pos_init_port(g, T(port), 2400, 8, 0, 1).value_or("NONE");
            if (upper(gvar.gs_custdisp) == "NONE") tell_serial_setup_failed(g, port, 2400);
            break;
        case PortSetup::kBa63Driver: self.pos_f_displayer_wincor_ba63(T("0.00")); break;
        case PortSetup::kFixedCom5: gvar.gs_custdisp = "COM5"; break;
        case PortSetup::kVfdLibrary:
            gvar.gi_hcomm = gefunc.vopenport(port);
            if (gvar.gi_hcomm == 0) tell_display_dark("客显端口" + port + "无法打开,未显示");
            break;
        case PortSetup::kWebPrimeConnect: self.pos_f_displayer_digiwebprime(T(port), T(""), T("C"), T("")); break;
        case PortSetup::kNothing: break;
    }
}

// The MBI greeting's wait: until the elapsed time, counted in tenths of a second, has moved
// on by more than 5 (0.5 to 0.6 seconds). It sleeps to that tenth rather than spinning.
void mbi_wait(Clock& clock) {
    const std::int64_t start = clock.elapsed_ms() / 100;
    const std::int64_t deadline = (start + 6) * 100;
    while (clock.elapsed_ms() / 100 - start <= 5) clock.sleep_ms(deadline - clock.elapsed_ms());
}

void greet(Globals& g, CustomerDisplay& self, const GreetingStep& s) {
    const n_global& gvar = g.var();
    const Text text = T(s.text), text2 = T(s.text2);
    const Text app_name = T(gvar.appname);
    switch (s.call) {
        case GreetingCall::kMbiClear: self.pos_f_mbi_custdisp_init(); break;
        case GreetingCall::kMbiCursor: self.pos_f_custdisp_line(s.number, s.number2); break;
        case GreetingCall::kMbiAppName: self.pos_f_mbi_custdisp(app_name); break;
        case GreetingCall::kMbiWait: mbi_wait(g.runtime().clock()); break;
        case GreetingCall::kGlky: self.pos_f_glky_custdisp(text); break;
        case GreetingCall::kLk822:
            self.pos_f_glky_lk822_custdisp(T(kLk822Lines[0]), T(kLk822Lines[1]), T(kLk822Lines[2]), T(kLk822Lines[3]));
            break;
        case GreetingCall::kIbmSureOne: self.pos_f_custdisp(text, T(""), T("")); break;
        case GreetingCall::kDiy: self.pos_f_diy_custdisp(text, true); break;
        case GreetingCall::kSunkey: self.pos_f_sunkey_custdisp(text); break;
        case GreetingCall::kGy1011: self.pos_f_custdisp_gy1011(text); break;
        case GreetingCall::kDiyVfd220Init: self.pos_f_custdisp_init_diyvfd220(); break;
        case GreetingCall::kDiyVfd220: self.pos_f_custdisp_diyvfd220(text, text2); break;
        case GreetingCall::kDiyVfd8c: self.pos_f_custdisp_diyvfd8c(text, s.number, s.number2); break;
        case GreetingCall::kPdInit: self.pos_f_custdisp_init_pd(); break;
        case GreetingCall::kPd5111: self.pos_f_custdisp_pd5111(text); break;
        case GreetingCall::kPd5220: self.pos_f_custdisp_pd5220(text, text2); break;
        case GreetingCall::kPd100cAppName: self.pos_f_custdisp_pd100c(app_name, text2); break;
        case GreetingCall::kPosiflex2101: self.pos_f_custdisp_posiflex2101(text, text2); break;
        case GreetingCall::kPosiflex7000AppName: self.pos_f_custdisp_posiflex7000(app_name, text2); break;
        case GreetingCall::kPosiflex100: self.pos_f_custdisp_posiflex100(text, s.number); break;
        case GreetingCall::kWincorProgram: self.pos_f_custdisp_wincor(text); break;
        case GreetingCall::kWincorBa63: self.pos_f_displayer_wincor_ba63(text); break;
        case GreetingCall::kPosiflex2200Centred: {
            const Text rows = T(self.pos_f_xlen_str(text, s.number, std::int16_t(2)).value_or("") +
                                self.pos_f_xlen_str(text2, s.number, std::int16_t(2)).value_or(""));
            self.pos_f_custdisp_posiflex2200(rows);
            break;
        }
        case GreetingCall::kPd8000a: self.pos_f_displayer_pd8000a(text, text2); break;
        case GreetingCall::kLanpos6000: self.pos_f_displayer_lanpos6000(text); break;
        case GreetingCall::kIc851: self.of_displayer_ic851(text, s.number); break;
        case GreetingCall::kCxd8: self.pos_f_displayer_cxd8(text, s.number); break;
        case GreetingCall::kGy1008l: self.pos_f_displayer_gy1008l(text, s.number); break;
        case GreetingCall::kZq8dl: self.pos_f_displayer_zq8dl(text, s.number); break;
        case GreetingCall::kZq8dlii: self.of_displayer_zq8dlii(text, s.number); break;
        case GreetingCall::kWd202: self.pos_f_displayer_wd202(text, text2); break;
        case GreetingCall::kDelay: self.pos_f_delay(s.number); break;
        case GreetingCall::kOfDelay: g.func().of_delay(s.number); break;
        case GreetingCall::kVfd8c: self.of_displayer_diyvfd8c(text, s.number, s.number2); break;
        case GreetingCall::kIbmPos: self.of_displayer_ibmpos(text, text2); break;
        case GreetingCall::kVfd202: self.pos_f_custdisp_vfd202(text, text2); break;
        case GreetingCall::kVfdLibraryText: g.efunc().vprintstring(gvar.gi_hcomm, std::string(s.text)); break;
    }
}

}  // namespace

void CustomerDisplay::pos_f_init_cust() {
    const DisplayCall call;
    n_global& gvar = g_.var();
    const DisplayModel& model = display_model(gvar.gs_custdisp_type);
    if (model.name.empty() && upper(trim(gvar.gs_custdisp_type)) != "NONE" && !trim(gvar.gs_custdisp_type).empty())
        tell_display_dark("客显型号\"" + gvar.gs_custdisp_type + "\"未知: 端口按9600设置,没有欢迎画面(型号见README)");
    if (upper(gvar.gs_custdisp) == "NONE") {
        if (upper(gvar.gs_custdisp_type) == kDeviceFileModel) pos_f_cust_init();
    } else {
        set_up_port(g_, *this, model.setup);
    }
    for (const GreetingStep& step : model.greeting()) greet(g_, *this, step);
}

}  // namespace tollmere
