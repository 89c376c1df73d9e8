// The receipt printer of gvar: receipt text goes to the printer model and port of gvar as they
// stand at the call, as bytes to the COM or LPT port one per write (port output), or as rows of
// the driver line buffer when the model is the Windows-driver one. A port that cannot be opened
// is not written to. The printing routines show no message box (a host's receipt whose driver
// job did not print says so in one stderr line); their result is false only when
// output was due and did not get through (a port that failed to open or a write that fell
// short, a row the line buffer refused, a driver job the scheduler refused), so a caller can
// tell; print, print_footer and print_win say besides whether something of it may be on paper
// (bytes reached the port, or the scheduler may print the job). The line output paces itself through gfunc's of_delay: without gfunc (or gvar) it, the
// header and the footer stop with the null-object error before a byte goes out. On a port a
// receipt keeps its printer from header to footer (receipt_turn.h), so another desk's slip or
// receipt waits rather than failing or coming between its lines. The object holds nothing but
// its context: the state is gvar's and the platform's.
#pragma once

#include <cstdint>
#include <vector>

#include "tollmere/base/datetime.h"
#include "tollmere/base/nullable.h"
#include "tollmere/printing/print_outcome.h"

namespace tollmere {

class Globals;

class ReceiptPrinter {
public:
    explicit ReceiptPrinter(Globals& g) : g_(g) {}

    // Line output (receipt_printer.cpp).
    bool of_print(const Text& outputstr);
    bool of_print(const std::vector<Text>& outputstr);  // each line followed by a line feed
    PrintOutcome print(const std::vector<Text>& outputstr);
    // The text wrapped in the Chinese-mode commands for the models that need them.
    Text of_change_printstr(const Text& as_source);
    // Padded with blanks to xlen bytes: alignment 3 right, 2 centred, any other left; never cut.
    Text of_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen, const Nullable<std::int16_t>& alignment);
    // Prints the driver line buffer as one job on the current printer, then empties it; false
    // also when the job the last of_print_footer sent did not print (which it reports once), so
    // a host may check either call.
    bool of_print_win();
    PrintOutcome print_win();

    // The slip's header and footer (receipt_printer_slip.cpp).
    bool of_print_header();
    // Kept for hosts; prints nothing.
    void of_print_header(const Text& as_cashierno, const Text& as_flowno, const Nullable<DateTime>& adt_operdate,
                         const Text& as_branchno);
    bool of_print_footer(const Nullable<bool>& footer_flag);
    PrintOutcome print_footer(const Nullable<bool>& footer_flag);

    // Serial-port set-up (init_port and pos_init_port of port/port_setup.h), or a drawer
    // library's initialisation when `port` names a drawer: the upper-cased name when the device
    // is ready, "NONE" when it is not.
    Text of_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                      std::int16_t stopbits);
    Text pos_f_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                         std::int16_t stopbits);

private:
    // The driver line buffer as one job (none when it is empty), then emptied.
    PrintOutcome send_line_buffer();

    Globals& g_;
};

// The one stderr line of a host's receipt whose driver job did not print (of_print_footer,
// of_print_win); a slip says it through its own text instead.
void tell_receipt_not_printed(const PrintOutcome& outcome);

}  // namespace tollmere
