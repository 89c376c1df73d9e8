// The bill settings that more than one step of a slip looks at: each is read once per slip,
// where the slip first needs it, and its default is written here alone. A read that fails is
// the reading step's failure, and the default stands in for the rest of the slip.
#pragma once

#include <optional>

#include "tollmere/base/nullable.h"

namespace tollmere {

class BillReads;

class SlipSettings {
public:
    // bp_table: the table's cell and the related tables in the head.
    bool table(BillReads& reads);
    // bp_group_only: one dish line per series, and no column header.
    bool series_only(BillReads& reads);
    // bp_amount_dec: the decimal places of a dish line's amount.
    const Text& amount_decimals(BillReads& reads);
    // The dish lines' switches, which shape both their query and their texts.
    // bp_presentflag: a dish given away is marked so, and kept apart from the same dish sold.
    bool present(BillReads& reads);
    // bp_specialflag: likewise for a dish of a special price.
    bool special(BillReads& reads);
    // bp_disdetail: a discounted dish shows its discount, kept apart from the same dish in full.
    bool discount_detail(BillReads& reads);

private:
    struct Setting {
        const char* key;
        const char* fallback;
        std::optional<Text> value{};
    };
    const Text& read(BillReads& reads, Setting& setting);

    Setting table_{"bp_table", "1"};
    Setting series_only_{"bp_group_only", "0"};
    Setting amount_decimals_{"bp_amount_dec", "2"};
    Setting present_{"bp_presentflag", "1"};
    Setting special_{"bp_specialflag", "1"};
    Setting discount_detail_{"bp_disdetail", "0"};
};

}  // namespace tollmere
