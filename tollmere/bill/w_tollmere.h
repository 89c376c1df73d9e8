// w_tollmere, the library's window, as a model that needs no screen: start-up opens it last.
// It reads the start parameter itself: one with a comma asks for a table's pre-bill, after
// which the window closes itself without ever being seen; without one it is the
// terminal-to-printer settings editor, shown by the view it was given until the user closes
// it (with no view it closes at once). Every open loads the terminal grid and fills the
// printer drop-down from a new printer-control object; a grid that cannot be read ends the
// open with its text (a message box in the editor, the pre-bill's result in a pre-bill).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tollmere/bill/terminal_printer_editor.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/n_powerprinter.h"

namespace tollmere {

class Globals;

// Whether a start parameter asks for a table's pre-bill (it holds a comma), which needs no screen.
bool asks_for_pre_bill(const std::string& parameter);

// The text in front of the database's when the terminals table cannot be read.
extern const char* const kTerminalsUnread;

class w_tollmere {
public:
    enum class Mode { SettingsEditor, PreBill };
    // Shows the settings editor and returns when the user has closed it.
    using View = std::function<void(w_tollmere&)>;

    explicit w_tollmere(Globals& globals, PrinterControlLibrary* printers = &cups_printer_control());
    ~w_tollmere();

    void set_view(View view) { view_ = std::move(view); }
    Globals& globals() { return g_; }

    // The open event.
    void open();
    // Closing the window ends the application's run.
    void close();
    bool is_open() const { return open_; }

    Mode mode() const { return mode_; }
    // The printer drop-down, in the order the printer-control object lists them.
    std::vector<std::string> printers() const { return editor_.printers(); }
    // dw_plane with its buttons.
    TerminalPrinterEditor& editor() { return editor_; }
    const TerminalPrinterEditor& editor() const { return editor_; }

    // What the window shows, as UTF-8 lines for a console.
    std::string view_text() const;

    // The pre-bill of a table through the hidden grid dw_bill, its count and state committed
    // only with a printed slip; "" when printed, else the text.
    std::string wf_print_bill(const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                              const Text& as_plane);
    // What the pre-bill request of the last open reported: "" when it printed.
    const std::string& pre_bill_result() const { return pre_bill_result_; }
    // Whether the last open could read the terminals table.
    bool grid_read() const { return editor_.read_failure().empty(); }

    std::unique_ptr<n_powerprinter> nvo_powerprn;
    DataStore dw_bill;  // d_ord_ub_bill, never shown

private:
    // The pre-bill request of the start parameter "table,operator,terminal".
    void pre_bill_request();

    Globals& g_;
    PrinterControlLibrary* printer_library_;
    bool open_ = false;
    Mode mode_ = Mode::SettingsEditor;
    TerminalPrinterEditor editor_;
    View view_;
    std::string pre_bill_result_;
};

// The names of a printer list: each text before a ";" is one name; text after the last ";"
// is not a name.
std::vector<std::string> printer_names(const Text& list);

}  // namespace tollmere
