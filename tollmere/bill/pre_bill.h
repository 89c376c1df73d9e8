// The pre-bill of a table (or of the whole bill when more than one of its tables is open):
// gathers the bill's amounts, raises the table's pre-print count, sets the bill's tables to
// 'P' (waiting for settlement) and prints the slip on the terminal's bill printer. It never
// commits: the two updates stay pending for the caller, and are rolled back here when one of
// them fails (and by the slip dispatch when the terminal row cannot be read). Returns "" when
// printed, else the text to show.
#pragma once

#include <string>

#include "tollmere/runtime/nullable.h"

namespace tollmere {

class DataStore;
class Globals;

// The one procedure behind wf_print_bill (the window's hidden grid) and f_wf_print_bill;
// `lines` is a DataStore of d_ord_ub_bill for the order lines.
std::string print_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                           const Text& as_billno, const Text& as_plane);

// For a host: reads the order lines through a DataStore of its own.
std::string f_wf_print_bill(Globals& g, const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                            const Text& as_plane);

}  // namespace tollmere
