// The pre-bill of a table (or of the whole bill when more than one of its tables is open):
// gathers the bill's amounts, composes the slip, raises the table's pre-print count, sets the
// bill's tables to 'P' (waiting for settlement) and prints the slip on the terminal's bill
// printer. Any read that fails ends it with its text and the database's, before anything is
// written or printed. Returns "" when printed, else the text to show.
// The reads and the amounts see the bill at one moment on both engines: on a server they and
// the record are one repeatable-read transaction whatever Lock says
// (Transaction::begin_snapshot), begun by the library's own road and by f_wf_print_bill when
// the caller has no transaction open; on a file one read transaction already does, and the own
// road's record follows in a short writer's transaction, which reads the bill again when another
// connection committed since the reads. A caller's open transaction is used as it is, the
// writers' turn taken in it before the reads, unless its COMMIT could still fail as a conflict
// (serializable): that is refused before anything is read. Which transactions a pre-bill begins
// and ends is decided in one place (pre_bill_transactions.h). A record that meets a change
// committed after the reads (a writer outside the library) reads the bill again, at most three
// times in all, in a transaction the pre-bill began.
// f_wf_print_bill leaves the two updates pending in the caller's transaction; the library's own
// road, and f_wf_print_bill on a sqlca with AutoCommit true, commit them before the slip prints
// and put them back when nothing of the slip went out (on every way out, an exception
// included), so no database lock is held while bytes go to a printer. A slip that stopped part
// way (a byte of its lines reached the port) or may still print (the print scheduler holds its
// job) keeps its record, the text then ending with
// "结帐单可能未打印完整!预打次数和待结状态已保留!"; a record whose COMMIT went out and was
// never answered may stand or not, and its text is the database's text that says so.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"
#include "tollmere/bill/pre_bill_record.h"

namespace tollmere {

class DataStore;
class Globals;

// The one procedure behind wf_print_bill (the window's hidden grid) and f_wf_print_bill;
// `lines` is a DataStore of d_ord_ub_bill for the order lines. Its steps, in order: the
// amounts (pre_bill_amounts.h), the slip (compose_bill_slip), the record (pre_bill_record.h),
// the print (send_bill_slip), and for its own record the put back of a slip that did not print.
std::string print_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                           const Text& as_billno, const Text& as_plane, PreBillRecord road);

// For a host: reads the order lines through a DataStore of its own.
std::string f_wf_print_bill(Globals& g, const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                            const Text& as_plane);

// Whether a text of f_wf_print_bill says that its slip may be on paper although it did not
// print whole: the host then commits, so the slip keeps its record, and shows the text.
bool pre_bill_may_be_on_paper(const std::string& text);

}  // namespace tollmere
