// The first step of a pre-bill: the bill's order lines and amounts, gathered before anything is
// written or printed. A pre-bill covers the whole bill when more than one of its tables is
// open, else the requested table. Fails with the text to show when the bill has no order line
// or a read fails (the text then ends with the database's); writes nothing.
#pragma once

#include "tollmere/base/nullable.h"
#include "tollmere/bill/outcome.h"
#include "tollmere/layouts/st_ord_ub_printbill.h"

namespace tollmere {

class DataStore;
class Globals;

extern const char* const kNoLines;

struct PreBillFigures {
    bool whole_bill = false;
    st_ord_ub_printbill bill;
};

// `lines` is a DataStore of d_ord_ub_bill; it retrieves the bill's order lines on sqlca.
Outcome<PreBillFigures> gather_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                                        const Text& as_billno);

}  // namespace tollmere
