// The dynamic staging area (sqlsa): a statement text prepared with a transaction, for a
// dynamic cursor to open with parameters.
#pragma once

#include <string>

namespace tollmere {

class Transaction;

class DynamicStagingArea {
public:
    // Keeps the text for a dynamic cursor; the database sees it only when the cursor opens.
    long prepare(Transaction& transaction, const std::string& sql);

    const std::string& statement() const { return sql_; }

private:
    std::string sql_;
};

}  // namespace tollmere
