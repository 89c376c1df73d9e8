/*
 * Reads each bill setting from the parameters on first use and keeps it for the rest of the slip;
 * the switches turn the kept text into a bool.
 */
#include "tollmere/bill/slip_settings.h"

#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"

namespace tollmere {

bool SlipSettings::table(BillReads& reads) { return switched_on(read(reads, table_)); }

bool SlipSettings::series_only(BillReads& reads) { return switched_on(read(reads, series_only_)); }

const Text& SlipSettings::amount_decimals(BillReads& reads) { return read(reads, amount_decimals_); }

bool SlipSettings::present(BillReads& reads) { return switched_on(read(reads, present_)); }

bool SlipSettings::special(BillReads& reads) { return switched_on(read(reads, special_)); }

bool SlipSettings::discount_detail(BillReads& reads) { return switched_on(read(reads, discount_detail_)); }

const Text& SlipSettings::read(BillReads& reads, Setting& setting) {
    // An unset value is read once; later calls return the kept text without asking reads again.
    if (!setting.value) setting.value = reads.parameter(setting.key, setting.fallback);
    return *setting.value;
}

}  // namespace tollmere
