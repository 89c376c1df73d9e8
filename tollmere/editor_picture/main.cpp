// The settings editor as a person would see it, drawn off screen into a PNG file: the library
// starts as the tollmere executable does (registry, database, INI file of the current folder,
// the print scheduler's printers) and the window is rendered instead of shown. The file is the
// first argument. Exit status 0, 1 when the start failed, 2 when the file was not written.
#include <stdlib.h>

#include <iostream>
#include <string>

#include "tollmere/base/entry_point.h"
#include "tollmere/bill/w_tollmere.h"
#include "tollmere/frame/application.h"
#include "tollmere/qt/terminal_printer_editor_view.h"
#include "tollmere/runtime/runtime.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tollmere_editor_picture <file.png>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tollmere::Runtime runtime;
    bool saved = false;
    tollmere::Application app(runtime, tollmere::Registry::from_environment(), [&](tollmere::Globals& g) {
        tollmere::w_tollmere window(g);
        window.set_view([&](tollmere::w_tollmere& w) { saved = tollmere::save_settings_editor_picture(w, argv[1]); });
        window.open();
    });
    int status = 1;
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { status = app.open("") ? 0 : 1; });
    tollmere::at_entry_point(runtime.messages(), app.name(), [&] { app.close(); });
    if (status == 0 && !saved) {
        std::cerr << "tollmere_editor_picture: cannot write " << argv[1] << "\n";
        status = 2;
    }
    return status;
}
