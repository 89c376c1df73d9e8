/*
 * Builds the constant table of display models and looks a model up by name. Each row holds a name,
 * a port set-up and up to five greeting steps. model copies a braced list of steps into the fixed
 * array and counts them. display_model compares upper-cased names row by row and returns the first
 * match or the default row, and display_models exposes the whole table.
 */
#include "tollmere/display/display_models.h"

#include <initializer_list>

#include "tollmere/base/text.h"

namespace tollmere {

const std::string_view kLk822Lines[4] = {
    "欢迎使用露莫拉系统！",              // 10 double-byte characters
    "露莫拉(示例)餐饮软件总公司",         // 12 double-byte characters and parentheses, 26 bytes
    "联系电话(0755)55501234,55505678",    // 27 characters, 31 bytes
    "http://lumora.example",             // 21 characters
};

namespace {

using P = PortSetup;
using C = GreetingCall;

// Copies the steps in order into the five-slot array; step_count records how many were copied, and
// greeting() reads only that many.
constexpr DisplayModel model(std::string_view name, PortSetup setup, std::span<const GreetingStep> steps) {
    DisplayModel m{name, setup};
    for (const GreetingStep& step : steps) m.steps[m.step_count++] = step;
    return m;
}

// Lets each row write its steps inline; with no list the greeting is empty, as in the
// helper-set-up rows near the end of the table.
constexpr DisplayModel model(std::string_view name, PortSetup setup, std::initializer_list<GreetingStep> steps = {}) {
    return model(name, setup, std::span<const GreetingStep>(steps.begin(), steps.size()));
}

// The WD-202 and PD-VFD220E greet alike: clear, a pause, the two lines with a longer pause.
constexpr std::array<GreetingStep, 5> kWd202Greeting{{
    {C::kWd202, "\x1b\x11"},
    {C::kDelay, {}, {}, 100},
    {C::kWd202, "\x1b\x51\x41" "welcome" "\x0d"},
    {C::kDelay, {}, {}, 200},
    {C::kWd202, "\x1b\x51\x42" "shop.example.com" "\x0d"},  // the web line, 16 characters
}};

// Each row's steps run in the order listed. IBM-SUREONE and the ZQ rows repeat a call, so their
// greetings send it twice. The last row is the device-file model, which has no greeting here.
constexpr std::array kModels{
    model("MBI-2406G", P::kPlatform9600,
          {{C::kMbiClear}, {C::kMbiCursor, {}, {}, 0, 0}, {C::kMbiAppName}, {C::kMbiWait}, {C::kMbiCursor, {}, {}, 1, 0}}),
    model("DSP-811", P::kPlatform9600, {{C::kGlky, "0.00"}}),
    model("DSP-LK822", P::kPlatform9600, {{C::kLk822}}),
    model("IBM-SUREONE", P::kPlatform9600, {{C::kIbmSureOne, "WELCOME!"}, {C::kIbmSureOne, "WELCOME!"}}),
    model("DIY-POS", P::kHelper2400, {{C::kDiy, ""}}),
    model("商基客显", P::kHelper9600, {{C::kSunkey, "0.00"}}),
    model("甘雨GY1011", P::kNothing, {{C::kGy1011, "0123456789"}}),
    model("DIY-POS PD-VFD220", P::kPlatform9600, {{C::kDiyVfd220Init}, {C::kDiyVfd220, "WELCOME!", ""}}),
    model("DIY-POS PD-VFD8C", P::kInitPort9600, {{C::kDiyVfd8c, "", {}, 0, 0}}),
    model("DIY-POS PD-VFD8N", P::kPosInitPort2400, {{C::kDiyVfd8c, "", {}, 0, 0}}),
    model("亚仿PD-5111", P::kPlatform9600, {{C::kPdInit}, {C::kPd5111, ""}}),
    model("亚仿PD-5220", P::kPlatform9600, {{C::kPdInit}, {C::kPd5220, "WELCOME!", ""}}),
    model("亚仿PD-100C", P::kPlatform9600, {{C::kPdInit}, {C::kPd100cAppName, {}, ""}}),
    model("POSIFLEX PD2101", P::kPlatform9600, {{C::kPosiflex2101, "WELCOME!", ""}}),
    model("POSIFLEX PD-7000", P::kPlatform9600, {{C::kPosiflex7000AppName, {}, " "}}),
    model("POSIFLEX PD-100", P::kPlatform9600, {{C::kPosiflex100, "0.00", {}, 48}}),
    model("WINCOR NIXDORF BA63", P::kFixedCom5, {{C::kWincorProgram, "WELCOME"}}),
    model("WINCOR BA63", P::kBa63Driver, {{C::kWincorBa63, "WELCOME"}}),
    model("POSIFLEX PD-2200", P::kPlatform9600, {{C::kPosiflex2200Centred, "WELCOME", "WELCOME!", 20}}),
    model("PD-8000A", P::kPlatform9600,
          {{C::kPd8000a, "\x1f", ""}, {C::kPd8000a, "\x11", ""}, {C::kPd8000a, " 欢迎使用Lumora餐饮系统", kPd8000aWebLine}}),
    model("LanPos6000客显", P::kPlatform9600,
          {{C::kLanpos6000, "\x1f\x40"}, {C::kLanpos6000, "\x1b\x40"}, {C::kLanpos6000, "WELCOME!"}}),
    model("LANPOS IC-851", P::kHelper9600, {{C::kIc851, "0.00", {}, 2}}),
    model("LANPOS IC-851A", P::kHelper9600, {{C::kIc851, "0.00", {}, 0}}),
    model("CX-D8", P::kPosInitPort2400, {{C::kCxd8, "\x1b\x40", {}, 5}}),
    model("PD-LED8C", P::kPlatform2400, {{C::kCxd8, "\x1b\x40", {}, 5}}),
    model("DIY-POS PD-LED8N", P::kPlatform2400, {{C::kCxd8, "\x1b\x40", {}, 5}}),
    model("GY-1008L", P::kPlatform2400, {{C::kGy1008l, "\x1b\x40", {}, 5}}),
    model("ZQ-8DL", P::kPosInitPort2400, {{C::kZq8dl, "\x02\x42\x02", {}, 5}, {C::kZq8dl, "\x1b\x40", {}, 5}}),
    model("ZQ-8DLII", P::kPosInitPort2400, {{C::kZq8dlii, "\x02\x42\x32", {}, 5}, {C::kZq8dlii, "\x1b\x40", {}, 5}}),
    model("WD-202", P::kPlatform9600, kWd202Greeting),
    model("PD-VFD220E", P::kPlatform9600, kWd202Greeting),
    model("PD-VFD8C", P::kPlatform2400, {{C::kVfd8c, "", {}, 0, 0}}),
    model("IBM4610", P::kPlatform9600, {{C::kIbmPos, "\x1f", ""}, {C::kOfDelay, {}, {}, 100}, {C::kIbmPos, "\x14", ""}}),
    model("VFD-202*", P::kPlatform9600, {{C::kVfd202, "", "welcome"}}),
    model("VT-VFD210C", P::kVfdLibrary, {{C::kVfdLibraryText, "欢迎光临！"}}),
    model("拍档客显", P::kHelper9600),
    model("拍档CD7110", P::kHelper9600),
    model("314LED", P::kHelper9600),
    model("DIGI-WEBPRIME", P::kWebPrimeConnect),
    model(kDeviceFileModel, P::kPlatform9600),
};
// Pins the row count: adding or dropping a model must change this number too, or compilation
// stops.
static_assert(kModels.size() == 40);

// Answers every unlisted name: empty name, platform set-up at 9600, no greeting steps.
constexpr DisplayModel kDefault = model("", P::kPlatform9600);

}  // namespace

// Both sides are upper-cased, so "wd-202" finds the WD-202 row. The scan is linear over the 40
// rows, and the first equal name wins.
const DisplayModel& display_model(const std::string& name) {
    const std::string key = upper(name);
    for (const DisplayModel& m : kModels)
        if (upper(std::string(m.name)) == key) return m;
    return kDefault;
}

// The span views the static table, so it stays valid for the life of the program.
std::span<const DisplayModel> display_models() { return kModels; }

}  // namespace tollmere
