/*
 * Maps peer addresses to slots 1 to kSlots by their position in addresses_; Bind returns an
 * address's existing slot or appends a new address until eight are held.
 */
#include "gateway/server/slot_table.h"

namespace zentor {

int SlotTable::SlotOf(const std::string& address) const {
    for (size_t i = 0; i < addresses_.size(); ++i)
        if (addresses_[i] == address) return static_cast<int>(i) + 1;
    return 0;
}

int SlotTable::Bind(const std::string& address) {
    if (int s = SlotOf(address)) return s;
    if (addresses_.size() >= kSlots) return 0;
    addresses_.push_back(address);
    return static_cast<int>(addresses_.size());
}

}  // namespace zentor
