// The customer-display models the start-up knows, one row per model name: how its port is set
// up and which driver calls greet it. Names match upper-cased (ASCII letters only) and the
// first equal row applies; every other name, "NONE" included, takes the default row: the
// platform set-up at 9600 and no greeting. One routine (pos_f_init_cust) reads these rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tollmere {

// How a model's port is prepared (port number and port text come from gvar.gs_custdisp).
enum class PortSetup : std::uint8_t {
    kPlatform9600,        // com_init (helper platforms) or the mode line at 9600: the default
    kPlatform2400,        // the same at 2400
    kHelper9600,          // com_init(port number, 9600)
    kHelper2400,          // com_init(port number, 2400)
    kInitPort9600,        // gs_custdisp := of_init_port(port, 9600, 8, 0, 1)
    kPosInitPort2400,     // gs_custdisp := pos_f_init_port(port, 2400, 8, 0, 1)
    kBa63Driver,          // pos_f_displayer_wincor_ba63("0.00"), which sets its own port line
    kFixedCom5,           // gs_custdisp := "COM5"
    kVfdLibrary,          // gi_hcomm := vopenport(port)
    kWebPrimeConnect,     // pos_f_displayer_digiwebprime(port, "", "C", "")
    kNothing,
};

// One driver call of a greeting; `text`, `text2` and `number`, `number2` are its fixed
// arguments where the call takes them.
enum class GreetingCall : std::uint8_t {
    kMbiClear,              // pos_f_mbi_custdisp_init
    kMbiCursor,             // pos_f_custdisp_line(number, number2)
    kMbiAppName,            // pos_f_mbi_custdisp(gvar.appname)
    kMbiWait,               // about half a second, in tenths of the elapsed time
    kGlky,                  // pos_f_glky_custdisp(text)
    kLk822,                 // pos_f_glky_lk822_custdisp with the four DSP-LK822 lines
    kIbmSureOne,            // pos_f_custdisp(text, "", "")
    kDiy,                   // pos_f_diy_custdisp(text, true)
    kSunkey,                // pos_f_sunkey_custdisp(text)
    kGy1011,                // pos_f_custdisp_gy1011(text)
    kDiyVfd220Init,         // pos_f_custdisp_init_diyvfd220
    kDiyVfd220,             // pos_f_custdisp_diyvfd220(text, text2)
    kDiyVfd8c,              // pos_f_custdisp_diyvfd8c(text, number, number2)
    kPdInit,                // pos_f_custdisp_init_pd
    kPd5111,                // pos_f_custdisp_pd5111(text)
    kPd5220,                // pos_f_custdisp_pd5220(text, text2)
    kPd100cAppName,         // pos_f_custdisp_pd100c(gvar.appname, text2)
    kPosiflex2101,          // pos_f_custdisp_posiflex2101(text, text2)
    kPosiflex7000AppName,   // pos_f_custdisp_posiflex7000(gvar.appname, text2)
    kPosiflex100,           // pos_f_custdisp_posiflex100(text, number)
    kWincorProgram,         // pos_f_custdisp_wincor(text)
    kWincorBa63,            // pos_f_displayer_wincor_ba63(text)
    kPosiflex2200Centred,   // pos_f_custdisp_posiflex2200(text and text2 each centred in `number`)
    kPd8000a,               // pos_f_displayer_pd8000a(text, text2)
    kLanpos6000,            // pos_f_displayer_lanpos6000(text)
    kIc851,                 // of_displayer_ic851(text, number)
    kCxd8,                  // pos_f_displayer_cxd8(text, number)
    kGy1008l,               // pos_f_displayer_gy1008l(text, number)
    kZq8dl,                 // pos_f_displayer_zq8dl(text, number)
    kZq8dlii,               // of_displayer_zq8dlii(text, number)
    kWd202,                 // pos_f_displayer_wd202(text, text2)
    kDelay,                 // pos_f_delay(number)
    kOfDelay,               // gfunc's of_delay(number)
    kVfd8c,                 // of_displayer_diyvfd8c(text, number, number2)
    kIbmPos,                // of_displayer_ibmpos(text, text2)
    kVfd202,                // pos_f_custdisp_vfd202(text, text2)
    kVfdLibraryText,        // gefunc.vprintstring(gvar.gi_hcomm, text)
};

struct GreetingStep {
    GreetingCall call;
    std::string_view text = {};
    std::string_view text2 = {};
    std::int16_t number = 0;
    std::int16_t number2 = 0;
};

struct DisplayModel {
    std::string_view name;
    PortSetup setup;
    std::array<GreetingStep, 5> steps{};
    std::size_t step_count = 0;

    std::span<const GreetingStep> greeting() const { return {steps.data(), step_count}; }
};

// The row for a model name (the default row for every unlisted name).
const DisplayModel& display_model(const std::string& name);
// Every listed model, in table order, for tests and tools.
std::span<const DisplayModel> display_models();

// The one model that is set up when the port setting is "NONE": its device file.
inline constexpr std::string_view kDeviceFileModel = "MBIG-24064G";

// Installation texts of the greetings (invented: no real company, reserved example domains).
extern const std::string_view kLk822Lines[4];
inline constexpr std::string_view kPd8000aWebLine = " www.example.com";  // 16 characters

}  // namespace tollmere
