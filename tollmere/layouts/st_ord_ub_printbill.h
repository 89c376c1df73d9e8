// st_ord_ub_printbill: the amounts and header facts of one bill as the pre-bill gathers them and
// the bill slip prints them. Any field may be NULL; the slip then leaves its cell out or blank.
#pragma once

#include "tollmere/base/datetime.h"
#include "tollmere/base/decimal.h"
#include "tollmere/base/nullable.h"

namespace tollmere {

struct st_ord_ub_printbill {
    Text operid;
    Text table;
    Text tables;   // the bill's related tables, printed on a line of their own
    Text classno;  // shift number; its name heads the slip
    Nullable<Decimal> cost;
    Nullable<Decimal> discount;
    Nullable<Decimal> present;
    Nullable<bool> service_free = false;
    Nullable<Decimal> service;
    Nullable<bool> low_free = false;
    Nullable<Decimal> lowcost;
    Nullable<Decimal> blotout;
    Nullable<Decimal> free;
    Nullable<Decimal> already;
    Nullable<Decimal> deposit;
    Nullable<Decimal> gift;
    Nullable<DateTime> adt_datetime;
};

}  // namespace tollmere
