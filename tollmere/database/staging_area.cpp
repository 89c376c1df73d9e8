#include "tollmere/database/staging_area.h"

#include "tollmere/database/transaction.h"

namespace tollmere {

long DynamicStagingArea::prepare(Transaction& transaction, const std::string& sql) {
    sql_ = sql;
    // The database sees the text when a cursor opens it.
    return transaction.note_success(0).code;
}

}  // namespace tollmere
