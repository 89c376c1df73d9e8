#include "tollmere/bill/w_tollmere.h"

#include "tollmere/base/charset.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/layouts/d_ord_ub_bill.h"
#include "tollmere/layouts/d_plane.h"
#include "tollmere/printing/cups_client.h"

namespace tollmere {

const char* const kTerminalsUnread = "读取点菜机设置失败!";

bool asks_for_pre_bill(const std::string& parameter) { return parameter.find(',') != std::string::npos; }

std::vector<std::string> printer_names(const Text& list) {
    std::vector<std::string> names;
    if (list.is_null()) return names;
    std::string rest = list.value();
    for (auto semicolon = rest.find(';'); semicolon != std::string::npos; semicolon = rest.find(';')) {
        names.push_back(rest.substr(0, semicolon));
        rest.erase(0, semicolon + 1);
    }
    return names;
}

w_tollmere::w_tollmere(Globals& globals, PrinterControlLibrary* printers)
    : dw_bill(d_ord_ub_bill()), g_(globals), printer_library_(printers), editor_(globals) {}

w_tollmere::~w_tollmere() = default;

void w_tollmere::open() {
    open_ = true;
    // The printer list and a driver-route slip each ask the scheduler: a silent one is waited
    // for and reported once per opening.
    const cups::OneWaitOnSilence one_wait;
    const bool grid_read = editor_.retrieve() >= 0;
    nvo_powerprn = std::make_unique<n_powerprinter>(g_.runtime(), printer_library_);
    editor_.fill_printers(printer_names(nvo_powerprn->of_getprinterlist()));
    mode_ = asks_for_pre_bill(g_.gs_appparm) ? Mode::PreBill : Mode::SettingsEditor;
    // A terminals table that could not be read ends the run with its text: the editor would
    // show an empty grid for the user to save over it, and the pre-bill would read it next.
    if (!grid_read) {
        const std::string failure = kTerminalsUnread + editor_.read_failure();
        if (mode_ == Mode::SettingsEditor)
            g_.runtime().message_box(g_.var().appname, failure, Icon::StopSign);
        else
            pre_bill_result_ = failure;
    } else if (mode_ == Mode::PreBill) {
        pre_bill_request();
    } else if (view_) {
        view_(*this);
    }
    // The pre-bill run ends with the window; without a view the settings editor has no person
    // to wait for, so it closes as a user would after looking.
    close();
}

void w_tollmere::close() { open_ = false; }

std::string w_tollmere::view_text() const {
    const n_global& gvar = g_.var();
    std::string out = gbk_to_utf8(gvar.appname) + "\n";
    if (mode_ == Mode::PreBill)
        out += "  pre-bill: " + gbk_to_utf8(g_.gs_appparm) + " (table, operator, terminal)\n";
    else
        out += "  terminal-to-printer settings\n";
    out += "  printers:";
    const std::vector<std::string> printers = editor_.printers();
    for (const std::string& name : printers) out += " [" + gbk_to_utf8(name) + "]";
    out += printers.empty() ? " none\n" : "\n";
    if (mode_ == Mode::SettingsEditor) {
        const DataStore& grid = editor_.grid();
        out += "  terminals:" + std::string(grid.row_count() ? "\n" : " none\n");
        for (long r = 1; r <= grid.row_count(); ++r) {
            auto cell = [&](const char* column) { return gbk_to_utf8(grid.get_item_text(r, column).value_or("")); };
            const std::string method = cell("vch_cdtflag");
            std::string route = method == kPortMethod     ? "port " + cell("vch_com") + " " + cell("vch_com_print")
                                : method == kDriverMethod ? "driver [" + cell("vch_print") + "]"
                                                          : "no route";
            out += "    " + cell("plane") + " (base station " + cell("group_no") + "): " + route +
                   (cell("foreman") == "Y" ? ", foreman" : "") + "\n";
        }
    }
    out += "  receipt printer: " + gbk_to_utf8(gvar.gs_printertype) + " on " + gbk_to_utf8(gvar.gs_printer) + "\n";
    return out;
}

}  // namespace tollmere
