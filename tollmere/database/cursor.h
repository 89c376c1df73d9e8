// A cursor of embedded SQL on a transaction: declared over a statement text, or over the
// dynamic staging area (sqlsa) whose prepared text it takes when it opens. open, fetch and
// close return what they came to and set the transaction's result attributes as well: fetch
// gives 0 with a row, 100 past the last row.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tollmere/database/host_variable.h"
#include "tollmere/database/sql_backend.h"
#include "tollmere/database/sql_result.h"

namespace tollmere {

class DynamicStagingArea;
class Transaction;

class Cursor {
public:
    Cursor(Transaction& transaction, std::string sql);
    Cursor(Transaction& transaction, const DynamicStagingArea& staging);
    ~Cursor();

    SqlResult open(const std::vector<Value>& params = {});
    // The next row into the host variables in column order; they stay unchanged at 100.
    SqlResult fetch(std::initializer_list<Into> into);
    SqlResult close();
    bool is_open() const { return statement_ != nullptr; }

private:
    Transaction& transaction_;
    std::string sql_;
    const DynamicStagingArea* staging_ = nullptr;
    std::unique_ptr<SqlStatement> statement_;
    bool exhausted_ = false;
};

}  // namespace tollmere
