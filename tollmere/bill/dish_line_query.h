// f_ord_get_bill_sql: the text of the one SELECT that yields a bill slip's dish lines, eleven
// columns by position (series, dish, variant, quantity, unit price, amount, present flag, special
// flag, discount percent, print memo, flow id). Its shape follows the bp_ switches: series only,
// grouped by series, like lines merged, or every order line with its returns. The bill, table
// and payment numbers enter as quoted literals (quotes doubled; NULL as ''), nothing else of
// the text depends on the arguments. Scope "1" one table, "2" the bill, else one payment.
#pragma once

#include <string>

#include "tollmere/base/nullable.h"

namespace tollmere {

class BillReads;
class Globals;
class SlipSettings;

// A read of the switches that failed is left in sqlca (SQLCode -1, the database's text).
std::string f_ord_get_bill_sql(Globals& g, const Text& as_billno, const Text& as_tableno, const Text& as_type,
                               const Text& as_payno);
// The same within a slip: the reads of the switches looked at by `reads`, and the settings the
// slip shares read once with the slip's.
std::string f_ord_get_bill_sql(BillReads& reads, SlipSettings& settings, const Text& as_billno,
                               const Text& as_tableno, const Text& as_type, const Text& as_payno);

}  // namespace tollmere
