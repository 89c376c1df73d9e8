#include "tollmere/runtime/staging_area.h"

#include "tollmere/runtime/transaction.h"

namespace tollmere {

long DynamicStagingArea::prepare(Transaction& transaction, const std::string& sql) {
    sql_ = sql;
    transaction_ = &transaction;
    // The database sees the text when a cursor opens it or execute() runs it.
    transaction.note_success(0);
    return transaction.SQLCode;
}

long DynamicStagingArea::execute(const std::vector<Value>& params) {
    if (!transaction_) return -1;
    return transaction_->execute(sql_, params);
}

}  // namespace tollmere
