/*
 * Cursor runs one query through its Transaction. open starts a statement from either its own SQL
 * or the staging area's current statement, fetch steps it one row at a time into host variables,
 * and close drops it. Each call reports through the transaction and returns its SQLCode. Opening
 * twice, or fetching or closing an unopened cursor, is recorded as a failure there rather than
 * thrown.
 */
#include "tollmere/runtime/cursor.h"

#include "tollmere/runtime/staging_area.h"
#include "tollmere/runtime/transaction.h"

namespace tollmere {

Cursor::Cursor(Transaction& transaction, std::string sql) : transaction_(transaction), sql_(std::move(sql)) {}
Cursor::Cursor(Transaction& transaction, const DynamicStagingArea& staging)
    : transaction_(transaction), staging_(&staging) {}
Cursor::~Cursor() = default;

long Cursor::open(const std::vector<Value>& params) {
    if (statement_) {
        transaction_.note_failure("游标已经打开");
        return transaction_.SQLCode;
    }
    const std::string& sql = staging_ ? staging_->statement() : sql_;
    if (sql.empty()) {
        transaction_.note_failure("游标没有准备好的语句");
        return transaction_.SQLCode;
    }
    statement_ = transaction_.open_statement(sql, params);
    exhausted_ = false;
    return transaction_.SQLCode;
}

long Cursor::fetch(std::initializer_list<Into> into) {
    if (!statement_) {
        transaction_.note_failure("游标没有打开");
        return transaction_.SQLCode;
    }
    // Once Done has been seen, later fetches report the end again without stepping the finished
    // statement.
    const StepResult step = exhausted_ ? StepResult::Done : statement_->step();
    if (step == StepResult::Failed) {
        transaction_.note_failure(statement_->error());
    } else if (step == StepResult::Done) {
        exhausted_ = true;
        transaction_.note_success(0);
        // 100 overrides whatever note_success left, marking that no rows remain.
        transaction_.SQLCode = 100;
    } else if (int(into.size()) > statement_->column_count()) {
        transaction_.note_failure("游标返回" + std::to_string(statement_->column_count()) + "列,而宿主变量有" +
                                  std::to_string(into.size()) + "个");
    } else {
        std::vector<Value> row;
        for (int i = 0; i < int(into.size()); ++i) row.push_back(statement_->column(i));
        if (const std::string refused = assign_row(into, row); !refused.empty()) {
            transaction_.note_failure(refused);
            return transaction_.SQLCode;
        }
        transaction_.note_success(1);
    }
    return transaction_.SQLCode;
}

long Cursor::close() {
    if (!statement_) {
        transaction_.note_failure("游标没有打开");
        return transaction_.SQLCode;
    }
    statement_.reset();
    transaction_.note_success(0);
    return transaction_.SQLCode;
}

}  // namespace tollmere
