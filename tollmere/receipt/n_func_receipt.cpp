// n_func's receipt printing and cash drawer, as hosts call them through gfunc: each routine
// hands the call to the receipt printer or the cash drawer of the same context.
#include <cstdint>
#include <vector>

#include "tollmere/frame/n_func.h"
#include "tollmere/receipt/cash_drawer.h"
#include "tollmere/receipt/receipt_printer.h"

namespace tollmere {

// Each wrapper builds a temporary ReceiptPrinter over the shared context for a single call, so
// nothing held in the printer object outlives that call.
bool n_func::of_print(const Text& outputstr) { return ReceiptPrinter(g_).of_print(outputstr); }

// The list overload hands over the whole vector in one call rather than printing item by item
// here.
bool n_func::of_print(const std::vector<Text>& outputstr) { return ReceiptPrinter(g_).of_print(outputstr); }

Text n_func::of_change_printstr(const Text& as_source) { return ReceiptPrinter(g_).of_change_printstr(as_source); }

// Both nullables pass through unchanged, so ReceiptPrinter decides what a NULL length or alignment
// means.
Text n_func::of_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen,
                         const Nullable<std::int16_t>& alignment) {
    return ReceiptPrinter(g_).of_xlen_str(oldstr, xlen, alignment);
}

bool n_func::of_print_win() { return ReceiptPrinter(g_).of_print_win(); }

bool n_func::of_print_header() { return ReceiptPrinter(g_).of_print_header(); }

// This overload takes cashier, flow number, date and branch explicitly and returns nothing, unlike
// the overload with no arguments.
void n_func::of_print_header(const Text& as_cashierno, const Text& as_flowno, const Nullable<DateTime>& adt_operdate,
                             const Text& as_branchno) {
    ReceiptPrinter(g_).of_print_header(as_cashierno, as_flowno, adt_operdate, as_branchno);
}

bool n_func::of_print_footer(const Nullable<bool>& footer_flag) {
    return ReceiptPrinter(g_).of_print_footer(footer_flag);
}

Text n_func::of_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                          std::int16_t stopbits) {
    return ReceiptPrinter(g_).of_init_port(port, baudrate, bytesize, parity, stopbits);
}

// It takes the same arguments as of_init_port but goes to a separate ReceiptPrinter routine.
Text n_func::pos_f_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                             std::int16_t stopbits) {
    return ReceiptPrinter(g_).pos_f_init_port(port, baudrate, bytesize, parity, stopbits);
}

// A CashDrawer keeps nothing but the context, so a temporary one per call loses no state.
void n_func::of_open_drawer() { CashDrawer(g_).of_open_drawer(); }

// Counts an opening without opening anything; the openers count through this same routine.
void n_func::of_add_opendrawer_number() { CashDrawer(g_).of_add_opendrawer_number(); }

// The last opener uses the table's last action, which for the program and Sangda drawers opens and
// counts nothing.
void n_func::of_open_drawer_last() { CashDrawer(g_).of_open_drawer_last(); }

}  // namespace tollmere
