// f_ord_ub_printbill_send: prints a composed bill slip on the route gvar.gs_printflag holds.
// Port route ("1"): the slip's rows as text lines (rules as lines of "-") between the receipt
// printer's header and footer, the port reserved for the whole slip (another front desk's
// slip on it is waited for, bounded); a COM or LPT port that cannot be opened or written, or
// is still held at the end of the wait, gives "向指定打印机发送打印任务失败!". Driver route
// ("0"): the slip drawn through its layout (title size, rules, logo) as one PDF job named
// "打印" on the terminal's printer of the print scheduler, with the configured paper size and
// zoom (one the layout refuses is left out, with a line on stderr); a slip that cannot be drawn
// is not sent.
// Any other route prints nothing. Returns "" when the slip was handed over, else the text to
// show; a terminal row that cannot be read on the driver route rolls sqlca back. A print
// scheduler that stops answering ends the driver route within its bounds (cups_client.h);
// send_bill_slip also tells whether a slip reported as not printed may be on paper all the same.
#pragma once

#include <string>
#include <vector>

#include "tollmere/base/nullable.h"

namespace tollmere {

class DataStore;
class Globals;

std::string f_ord_ub_printbill_send(Globals& g, DataStore& ads, bool ab_bill, const Text& as_plane);

// What became of a slip handed to its printer: the text f_ord_ub_printbill_send gives, and
// whether a slip reported as not printed may be on paper all the same, whole or in part: a byte
// of its lines reached the port, or the print scheduler holds its job (made, and no cancel
// taken).
struct SlipSent {
    std::string failure;
    bool may_still_print = false;
};
SlipSent send_bill_slip(Globals& g, DataStore& ads, const Text& as_plane);

// The slip's rows as printed text lines: a rule above for flag 1 and 2, below for 2 and 3, each
// a line of `width` "-"; a NULL text is an empty line; control bytes in a text are blanks.
std::vector<std::string> slip_lines(const DataStore& ads, long width);

}  // namespace tollmere
