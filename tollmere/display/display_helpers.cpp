// The customer display's helpers: the byte-wise display write with the "print_time" pause, the
// drivers' busy wait and padding, the do-nothing GY1011 driver, the BA63 program start and the
// "cdisplay" device file of the MBIG-24064G display.
#include "tollmere/frame/customer_display.h"

#include <string>
#include <vector>

#include "tollmere/base/file_path.h"
#include "tollmere/base/printable_text.h"
#include "tollmere/base/program.h"
#include "tollmere/base/runtime_file.h"
#include "tollmere/base/text.h"
#include "tollmere/display/display_port.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/setting_limits.h"
#include "tollmere/port/column_padding.h"

namespace tollmere {

void CustomerDisplay::of_custdisp_str(const Text& outputstr) {
    const DisplayCall call;
    const auto name = display_port_name(g_.var());
    if (!name) return;
    DisplayPort port(g_, *name, FailedOpen::kKeepPace, kFileAttributeNormalFlag);
    port.write_each_byte(outputstr.value_or(""), byte_pause_setting(g_.var()));
}

void CustomerDisplay::pos_f_delay(const Nullable<std::int32_t>& al_milliseconds) {
    g_.func().of_delay(al_milliseconds);
}

Text CustomerDisplay::pos_f_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen,
                                     const Nullable<std::int16_t>& alignment) {
    return pad_to_width(oldstr, xlen, alignment);
}

void CustomerDisplay::pos_f_custdisp_gy1011(const Text& /*outputstr*/) {}

void CustomerDisplay::pos_f_custdisp_wincor(const Text& outputstr) {
    const n_global& gvar = g_.var();
    const std::string program = gvar.gs_apppath + "\\BA63.PIF";
    if (!file_exists(program)) {
        g_.runtime().message_box(gvar.apptitle, "程序BA63.PIF未找到");
        return;
    }
    // The program found in the application folder is the one started, by its full name and
    // with the text's words as its arguments: no shell, and no search that could find another.
    std::vector<std::string> argv{program};
    // A control byte of the host's text reaches the program as a blank, as every display driver
    // sends it.
    for (std::string& word : split_command_line(trim(printable(outputstr.value_or("")))))
        argv.push_back(std::move(word));
    run_program(argv);
}

void CustomerDisplay::pos_f_cust_init() {
    RuntimeFile file;
    if (file.open("cdisplay", FileMode::Line, FileAccess::Write, FileLock::Write, FileWriteMode::Replace) != 1)
        return;
    file.write("\xff\x07");
    file.close();
}

}  // namespace tollmere
