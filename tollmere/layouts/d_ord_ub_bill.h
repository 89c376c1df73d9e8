// d_ord_ub_bill, the unsettled order lines of a bill (arguments: bill number, table pattern
// matched with LIKE), with the bill's computed figures. A figure is summed over every
// retrieved row in Decimal, so any row of the DataStore reads the bill's figure.
#pragma once

#include <string>

#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"
#include "tollmere/datawindow/layout.h"

namespace tollmere {

class DataStore;

inline constexpr const char* kBillLinesLayout = "d_ord_ub_bill";

Layout d_ord_ub_bill();

// The computed fields "cost" (gross value of all lines), "present" (gross value of the present
// lines), "discount" (discount given on the charged lines), "total" (net value) and the per-row
// "amount". A sum passes over rows whose value is NULL. NULL for a name the layout does not
// compute, and for "amount" of a row out of range or with a NULL operand.
Nullable<Decimal> bill_figure(const DataStore& lines, const std::string& name, long row = 1);

}  // namespace tollmere
