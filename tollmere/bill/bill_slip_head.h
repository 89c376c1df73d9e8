// The steps of a bill slip's head, in the order compose_head takes them: the layout fitted to
// the printer's line, the logo, the title, the slip kind, the header cells and the column
// header. Each adds its rows to the slip and reads through the head's BillReads, whose outcome
// is the head's; `width` is the printer's line in bytes.
#pragma once

#include <filesystem>
#include <string>

#include "tollmere/bill/slip_rows.h"

namespace tollmere {

class BillReads;

// The text and its rules as wide as the line: layout edits only.
void fit_slip_to_line(SlipRows& rows, long width);
// print_logo and logoimage: the logo in a header band opened for it, on the driver route only.
void place_logo(BillReads& reads, SlipRows& rows, const SlipRoute& route);
// bp_title: the slip's title without control bytes, kept for the receipt header; on the driver
// route also a row of its own at the title's size, centred.
void add_title(BillReads& reads, SlipRows& rows, const SlipRoute& route, long width);
// bp_identifier: the kind line, a pre-bill's with its count (left for later with count_later).
void add_kind(BillReads& reads, SlipRows& rows, int ai_type, const Text& as_billno, const Text& as_tableno,
              long width);
// The bp_ switches of the cells (bill, table, operator, the table's waiter, persons and time,
// the time, the shift, the account, the memo and the related tables), two cells to a line; the
// table's row also gives the persons of the average.
void add_header_cells(BillReads& reads, SlipRows& rows, int ai_type, const st_ord_ub_printbill& ast_print,
                      const Text& as_payno, const Text& as_billno, const Text& as_tableno);
// bp_coltext of the INI file with its rules, unless the slip prints one line per series: the
// settings file at that Linux path, or (the older form) at that GBK file name.
void add_column_header(BillReads& reads, SlipRows& rows, const std::filesystem::path& settings_file);
void add_column_header(BillReads& reads, SlipRows& rows, const std::string& initfile);

}  // namespace tollmere
