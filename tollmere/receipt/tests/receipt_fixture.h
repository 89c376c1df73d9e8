// A library context for receipt tests: COM1 is a pseudo-terminal and LPT1 a plain file through
// the device map, the INI file and the count file live in the test's own folder, message boxes
// are captured, and the clock is either the real one (pauses measured) or a fake one (pauses
// added up without waiting).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "testing/plain/temp_dir.h"
#include "testing/pty.h"
#include "testing/tollmere/base/print_text.h"
#include "testing/tollmere/frame/library_objects.h"
#include "tollmere/base/charset.h"
#include "tollmere/base/clock.h"
#include "tollmere/base/message_sink.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/layouts/installation_layouts.h"
#include "tollmere/runtime/runtime.h"
#include "tollmere/system/platform.h"

namespace receipt_test {

class ReceiptContext {
public:
    enum class ClockKind { Real, Fake };

    explicit ReceiptContext(ClockKind kind = ClockKind::Fake)
        : runtime(kind == ClockKind::Real ? static_cast<tollmere::Clock&>(real_clock)
                                          : static_cast<tollmere::Clock&>(fake_clock),
                  boxes),
          g(runtime) {
        dir.write("lpt1.prn", "");
        dir.write("lpt2.prn", "");
        dir.write("com5.prn", "");  // a printer captured to disk under a serial port's name
        platform = frame_test::create_library_objects(g, dir,
                                                      {{"COM1", com1.path()},
                                                       {"LPT1", (dir / "lpt1.prn").string()},
                                                       {"LPT2", (dir / "lpt2.prn").string()},
                                                       {"COM5", (dir / "com5.prn").string()},
                                                       {"MBDRAWER", (dir / "mbdrawer.dev").string()}});
        gvar().gds_printfile = std::make_unique<tollmere::DataStore>(tollmere::print_string_layout());
        gvar().gs_printer = "COM1";
        gvar().gs_printertype = "Epson TM-U220";
        gvar().gi_prt_len = 40;
        ini("");
    }

    tollmere::n_global& gvar() { return *g.gvar; }
    tollmere::n_func& gfunc() { return *g.gfunc; }

    // Replaces the INI file with section "pos" holding these lines ("key=value\n" ...).
    void ini(const std::string& pos_lines) { dir.write("Ormbelv4.ini", "[pos]\n" + pos_lines); }
    std::string lpt1() const { return testing_support::TempDir::read(dir / "lpt1.prn"); }
    std::string lpt2() const { return testing_support::TempDir::read(dir / "lpt2.prn"); }
    std::string mbdrawer() const { return testing_support::TempDir::read(dir / "mbdrawer.dev"); }
    // Everything the printer on COM1 has received so far.
    std::string com1_bytes() const { return com1.read_all(150); }

    testing_support::TempDir dir;
    testing_support::Pty com1;
    tollmere::SystemClock real_clock;
    tollmere::FakeClock fake_clock;
    tollmere::CapturingMessageSink boxes;
    tollmere::Runtime runtime;
    tollmere::Globals g;
    std::shared_ptr<tollmere::Platform> platform;
};

}  // namespace receipt_test
