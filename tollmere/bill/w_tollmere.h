// w_tollmere, the library's window, here as a headless model: start-up opens it last. It reads
// the start parameter itself: one with a comma asks for a table's pre-bill, after which the
// window closes itself; without one it is the terminal-to-printer settings editor. Every open
// fills the printer drop-down from a new printer-control object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tollmere/frame/n_powerprinter.h"

namespace tollmere {

class Globals;

class w_tollmere {
public:
    enum class Mode { SettingsEditor, PreBill };

    explicit w_tollmere(Globals& globals, PrinterControlLibrary* printers = &cups_printer_control());
    ~w_tollmere();

    // The open event.
    void open();
    // Closing the window ends the application's run.
    void close();
    bool is_open() const { return open_; }

    Mode mode() const { return mode_; }
    // The printer drop-down, in the order the printer-control object lists them.
    const std::vector<std::string>& printers() const { return printers_; }

    // What the window shows, as UTF-8 lines for a console.
    std::string view_text() const;

    std::unique_ptr<n_powerprinter> nvo_powerprn;

private:
    Globals& g_;
    PrinterControlLibrary* printer_library_;
    bool open_ = false;
    Mode mode_ = Mode::SettingsEditor;
    std::vector<std::string> printers_;
};

// The names of a printer list: each text before a ";" is one name; text after the last ";"
// is not a name.
std::vector<std::string> printer_names(const Text& list);

}  // namespace tollmere
