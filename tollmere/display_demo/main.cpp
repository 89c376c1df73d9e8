// A small host of the customer-display routines, as a point-of-sale program would use them:
// start the library (database, settings from the INI file of the current folder), run the
// display start-up of the configured model, then show one amount through that model's driver.
// The amount is the first argument (default 12.50). Exit status 0, or 1 when the start failed.
#include <iostream>
#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/base/entry_point.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/application.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/runtime/runtime.h"

namespace {

using tollmere::Text;

// The driver a sale calls to show an amount, for the models the demo knows.
void show_amount(tollmere::n_func& gfunc, const std::string& model, const std::string& amount) {
    const std::string key = tollmere::upper(model);
    if (key == "DSP-811")
        gfunc.pos_f_glky_custdisp(Text(amount));
    else if (key == "DIY-POS")
        gfunc.pos_f_diy_custdisp(Text(amount), true);
    else if (key == tollmere::upper("亚仿PD-5220"))
        gfunc.pos_f_custdisp_pd5220(Text(std::string("合计")), Text(amount));
    else
        std::cerr << "display demo: no amount driver for this model\n";
}

}  // namespace

int main(int argc, char** argv) {
    tollmere::Runtime runtime;
    const std::string amount = argc > 1 ? tollmere::utf8_to_gbk(argv[1]) : "12.50";
    tollmere::Application app(runtime, tollmere::Registry::from_environment(), [&](tollmere::Globals& g) {
        g.func().pos_f_init_cust();
        show_amount(g.func(), g.var().gs_custdisp_type, amount);
    });
    int status = 1;
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { status = app.open("") ? 0 : 1; });
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { app.close(); });
    return status;
}
