// The dynamic staging area (sqlsa): a statement text prepared with a transaction, for a
// dynamic cursor to open or to be executed with parameters.
#pragma once

#include <string>
#include <vector>

#include "tollmere/runtime/value.h"

namespace tollmere {

class Transaction;

class DynamicStagingArea {
public:
    // Keeps the text for a dynamic cursor or execute(); the database sees it only then.
    long prepare(Transaction& transaction, const std::string& sql);
    // Runs the prepared statement with its parameters (EXECUTE DYNAMIC).
    long execute(const std::vector<Value>& params = {});

    const std::string& statement() const { return sql_; }
    Transaction* transaction() const { return transaction_; }

private:
    std::string sql_;
    Transaction* transaction_ = nullptr;
};

}  // namespace tollmere
