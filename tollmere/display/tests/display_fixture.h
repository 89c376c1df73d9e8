// A library context for display tests: COM1 is a pseudo-terminal (or a plain file, for tests
// that compare only the record), COM2 a plain file, every other port switched off; the
// platform and a clock that takes no real time write everything they do into one event tap,
// so a test compares the whole record of opens, writes, closes, library calls and pauses.
// Message boxes are captured; the INI file and the application folder are the test's own.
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
#include "tollmere/base/message_sink.h"
#include "tollmere/base/text.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"
#include "tollmere/runtime/runtime.h"
#include "tollmere/system/event_tap.h"
#include "tollmere/system/platform.h"

namespace display_test {

class DisplayContext {
public:
    enum class Com1 { Pty, File };

    explicit DisplayContext(Com1 com1_kind = Com1::Pty)
        : tap(std::make_shared<tollmere::EventTap>()), clock(*tap), runtime(clock, boxes), g(runtime) {
        platform = frame_test::create_library_objects(
            g, dir,
            {{"COM1", com1_kind == Com1::Pty ? com1.path() : (dir / "com1.dev").string()},
             {"COM2", (dir / "com2.dev").string()},
             {"WEBPRIME", (dir / "webprime.dev").string()}},
            tap);
        gvar().gs_apppath = dir.path().string();
        gvar().gs_custdisp = "COM1";
        gvar().gs_custdisp_type = "NONE";
        ini("");
    }

    tollmere::n_global& gvar() { return *g.gvar; }
    tollmere::n_func& gfunc() { return *g.gfunc; }
    tollmere::nvo_external_func& gefunc() { return *g.gefunc; }

    void ini(const std::string& pos_lines) { dir.write("Ormbelv4.ini", "[pos]\n" + pos_lines); }
    // The whole record so far, one act per line; clears it.
    std::string log() {
        std::string all = tap->text();
        tap->clear();
        return all;
    }
    // Everything COM1's pty has received so far.
    std::string com1_bytes() const { return com1.read_all(150); }
    std::string com2_bytes() const { return testing_support::TempDir::read(dir / "com2.dev"); }

    testing_support::TempDir dir;
    testing_support::Pty com1;
    std::shared_ptr<tollmere::EventTap> tap;
    tollmere::TapClock clock;
    tollmere::CapturingMessageSink boxes;
    tollmere::Runtime runtime;
    tollmere::Globals g;
    std::shared_ptr<tollmere::Platform> platform;
};

// Lines of a record, each ended by "\n", for readable expectations.
inline std::string lines(std::initializer_list<std::string> each) {
    std::string all;
    for (const std::string& line : each) all += line + "\n";
    return all;
}

// `hex` (bytes in hex, as the record writes them) `n` times over, blank-separated.
inline std::string times(int n, const std::string& hex) {
    std::string all;
    for (int i = 0; i < n; ++i) all += (all.empty() ? "" : " ") + hex;
    return all;
}

inline tollmere::Text T(const std::string& s) { return tollmere::Text(s); }

}  // namespace display_test
