// The cash drawer's two openers, which read the drawer model from the settings and act by the
// model table, and the count of openings per cashier and day.
#include "tollmere/receipt/cash_drawer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/base/file_path.h"
#include "tollmere/base/program.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/receipt/drawer_count.h"
#include "tollmere/receipt/drawer_models.h"
#include "tollmere/receipt/drawer_turn.h"
#include "tollmere/port/port_cycle.h"

namespace tollmere {
namespace {

// The drawer program is started only when the command names an executable regular file; the
// whole command is the file name, and it gets no arguments.
void start_drawer_program(const std::string& command) {
    const std::string native = native_path(command).string();
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(native.c_str(), X_OK) != 0)
        return;
    // A bare name means the file in the current folder, never one found on the search path.
    const bool has_folder = native.find('/') != std::string::npos;
    run_program({has_folder ? command : "./" + command});
}

void open_drawer(Globals& g, CashDrawer& drawer, DrawerOpener opener) {
    const n_global& gvar = g.var();
    if (gvar.gl_open_drawer == (opener == DrawerOpener::Full ? 1 : 0)) return;
    if (gvar.gs_drawer_ord.empty()) return;
    const std::string model = upper(gvar.gs_drawer);
    nvo_external_func& gefunc = g.efunc();

    const DrawerAction action = drawer_action(opener, Text(model));
    switch (action.kind) {
        case DrawerKind::None:
            return;
        case DrawerKind::Motherboard:
            gefunc.openmbdrawer(action.code);
            break;
        case DrawerKind::Program:
            start_drawer_program(gvar.gs_drawer_ord);
            break;
        case DrawerKind::Sangda: {
            const SangdaArguments arguments = sangda_arguments(gvar.gs_drawer_ord);
            gefunc.opend(arguments.t1, arguments.t2, arguments.port);
            break;
        }
        case DrawerKind::Port: {
            // After another desk's receipt on the same printer, never inside it.
            const DrawerTurn turn(g, model);
            if (turn.refused()) {
                std::fprintf(stderr, "tollmere: %s\n", gbk_to_utf8(busy_drawer_text(model)).c_str());
                std::fflush(stderr);
                break;
            }
            PortCycle cycle(gefunc, model);
            for (const char byte : drawer_command_bytes(gvar.gs_drawer_ord))
                if (!cycle.write_byte(byte)) break;
            break;
        }
    }
    // An opening is counted even when the drawer could not be reached: the cashier asked for it.
    drawer.of_add_opendrawer_number();
}

}  // namespace

void CashDrawer::of_open_drawer() { open_drawer(g_, *this, DrawerOpener::Full); }

void CashDrawer::of_open_drawer_last() { open_drawer(g_, *this, DrawerOpener::Last); }

void CashDrawer::of_add_opendrawer_number() {
    const n_global& gvar = g_.var();
    add_drawer_opening(g_.runtime().layouts(), g_.runtime().clock(), gvar.gs_opendrawerfile, gvar.gs_cashierno);
}

}  // namespace tollmere
