// What a bill's slip shows of the bill besides the installation's settings, read as rows: its
// order lines, its tables (name, type, settled or not), their deposits, payment numbers and
// guests, the payments taken before settlement and the bill's own deposit. Two reads of one
// bill that differ mean another desk changed the bill between them (a line added or returned, a
// settlement, a payment); a pre-bill that counted a print or marked a table 'P' meanwhile does
// not count, as no slip shows either. Fails with the database's text.
#pragma once

#include <vector>

#include "tollmere/base/nullable.h"
#include "tollmere/base/value.h"
#include "tollmere/bill/outcome.h"

namespace tollmere {

class Transaction;

using BillState = std::vector<std::vector<std::vector<Value>>>;

Outcome<BillState> read_bill_state(Transaction& sqlca, const Text& as_billno);

}  // namespace tollmere
