// A front desk as a process of its own, for the tests of several desks on one printer: the
// library's objects on the ports of <folder>/devices.ini, with <folder>/Ormbelv4.ini as the INI
// file, then the steps of the command line in order, each told on stdout as "<step> starts" and
// then "<step> ok" or "<step> failed" (a receipt step says "<tag>-<n> asks" before each receipt):
//   printer:<port>      the receipt printer's port (model Epson TM-U220)
//   header:<tag>        a receipt's header, titled "<tag>-head"; the receipt stays open
//   lines:<mark>        the lines "<mark>-1" and "<mark>-2"
//   footer:<mark>       the footer, "<mark>-end"
//   receipt:<tag>:<n>   n receipts <tag>-0.. of a header, the lines and a footer each
//   slip:<tag>          a bill slip on the port route: "<tag>-head", "<tag>-s-1", "<tag>-s-2", "<tag>-s-end"
//   drawer:<port>       the cash drawer's port
//   kick                opens the drawer (counted in <folder>/opendrawer.dbf for cashier 001)
//   wait:<file>         waits until the file exists (at most a minute)
// usage: front_desk <folder> <step>...   Exit status 0 when every step was ok, 2 on bad usage.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"
#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/runtime/runtime.h"
#include "tollmere/system/platform.h"

namespace {

using tollmere::Text;

bool header(tollmere::Globals& g, const std::string& tag) {
    g.gvar->gs_title = tag + "-head";
    return g.gfunc->of_print_header();
}

bool lines(tollmere::Globals& g, const std::string& mark) {
    return g.gfunc->of_print(std::vector<Text>{Text(mark + "-1"), Text(mark + "-2")});
}

bool footer(tollmere::Globals& g, const std::string& mark) {
    g.gvar->gs_footinfo = mark + "-end";
    return g.gfunc->of_print_footer(true);
}

bool print_receipt(tollmere::Globals& g, const std::string& tag, int n) {
    const std::string mark = tag + "-" + std::to_string(n);
    std::printf("%s asks\n", mark.c_str());
    std::fflush(stdout);
    bool ok = header(g, tag);
    ok = lines(g, mark) && ok;
    return footer(g, mark) && ok;
}

bool print_slip(tollmere::Globals& g, const std::string& tag) {
    tollmere::DataStore slip(tollmere::d_ord_ub_tollmere());
    for (const char* line : {"-s-1", "-s-2"}) slip.set_item(slip.insert_row(0), "memo", tollmere::Value(tag + line));
    g.gvar->gs_printflag = "1";
    g.gvar->gs_title = tag + "-head";
    g.gvar->gs_footinfo = tag + "-s-end";
    return tollmere::f_ord_ub_printbill_send(g, slip, false, Text(std::string("1"))).empty();
}

bool wait_for(const std::filesystem::path& file) {
    for (int waited = 0; waited < 60000; waited += 10) {
        if (std::filesystem::exists(file)) return true;
        usleep(10 * 1000);
    }
    return false;
}

// Runs one step; nothing for a step it does not know.
std::optional<bool> run(tollmere::Globals& g, const std::string& step) {
    const auto colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "printer") {
        g.gvar->gs_printer = rest;
        return true;
    }
    if (verb == "drawer") {
        g.gvar->gs_drawer = rest;
        return true;
    }
    if (verb == "kick") {
        g.gfunc->of_open_drawer();
        return true;
    }
    if (verb == "wait") return wait_for(rest);
    if (verb == "header") return header(g, rest);
    if (verb == "lines") return lines(g, rest);
    if (verb == "footer") return footer(g, rest);
    if (verb == "slip") return print_slip(g, rest);
    if (verb == "receipt") {
        const auto second = rest.find(':');
        if (second == std::string::npos) return std::nullopt;
        const std::string tag = rest.substr(0, second);
        const int count = std::stoi(rest.substr(second + 1));
        bool all = true;
        for (int n = 0; n < count; ++n) all = print_receipt(g, tag, n) && all;
        return all;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: front_desk <folder> <step>...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    tollmere::SystemClock clock;
    tollmere::StderrMessageSink boxes;
    tollmere::Runtime runtime(clock, boxes);
    tollmere::Globals g(runtime);
    tollmere::PlatformOptions options;
    options.devices = tollmere::DeviceMap::from_file(folder / "devices.ini");
    options.atom_folder = folder / "atoms";
    auto platform = std::make_shared<tollmere::Platform>(std::move(options));
    g.create_gvar();
    g.create_gfunc();
    g.gefunc = std::make_unique<tollmere::nvo_external_func>(g, platform);
    tollmere::n_global& gvar = *g.gvar;
    // Settings hold GBK texts, file names too.
    gvar.initfile = tollmere::utf8_to_gbk((folder / "Ormbelv4.ini").string());
    gvar.gds_printfile = std::make_unique<tollmere::DataStore>(tollmere::print_string_layout());
    gvar.gs_printertype = "Epson TM-U220";
    gvar.gi_prt_len = 40;
    gvar.gs_opendrawerfile = tollmere::utf8_to_gbk((folder / "opendrawer.dbf").string());
    gvar.gs_cashierno = "001";
    gvar.gs_drawer_ord = "27,112,0,128,128";

    bool all = true;
    for (int i = 2; i < argc; ++i) {
        std::printf("%s starts\n", argv[i]);
        std::fflush(stdout);
        const std::optional<bool> done = run(g, argv[i]);
        if (!done) {
            std::fprintf(stderr, "front_desk: unknown step %s\n", argv[i]);
            return 2;
        }
        std::printf("%s %s\n", argv[i], *done ? "ok" : "failed");
        std::fflush(stdout);
        all = *done && all;
    }
    return all ? 0 : 1;
}
