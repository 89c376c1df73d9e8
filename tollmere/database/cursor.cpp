/*
 * Runs a cursor's statement through its transaction, which records every outcome and hands back
 * the result: open starts the staging area's current text or the given one, fetch steps it into
 * host variables, and close drops it. exhausted_ keeps each fetch past the last row at 100 without
 * stepping the statement again.
 */
#include "tollmere/database/cursor.h"

#include "tollmere/database/staging_area.h"
#include "tollmere/database/transaction.h"

namespace tollmere {

Cursor::Cursor(Transaction& transaction, std::string sql) : transaction_(transaction), sql_(std::move(sql)) {}
Cursor::Cursor(Transaction& transaction, const DynamicStagingArea& staging)
    : transaction_(transaction), staging_(&staging) {}
Cursor::~Cursor() = default;

SqlResult Cursor::open(const std::vector<Value>& params) {
    if (statement_) return transaction_.note_failure("游标已经打开");
    const std::string& sql = staging_ ? staging_->statement() : sql_;
    if (sql.empty()) return transaction_.note_failure("游标没有准备好的语句");
    exhausted_ = false;
    return transaction_.open_statement(sql, params, statement_);
}

SqlResult Cursor::fetch(std::initializer_list<Into> into) {
    if (!statement_) return transaction_.note_failure("游标没有打开");
    const StepResult step = exhausted_ ? StepResult::Done : statement_->step();
    if (step == StepResult::Failed) return transaction_.note_failure(statement_->error());
    if (step == StepResult::Done) {
        exhausted_ = true;
        return transaction_.note_no_row();
    }
    // More columns than host variables is allowed: with 3 columns and 2 variables, the first two
    // are filled and the third is left.
    if (int(into.size()) > statement_->column_count())
        return transaction_.note_failure("游标返回" + std::to_string(statement_->column_count()) + "列,而宿主变量有" +
                                         std::to_string(into.size()) + "个");
    std::vector<Value> row;
    for (int i = 0; i < int(into.size()); ++i) row.push_back(statement_->column(i));
    // assign_row checks every value before assigning any, so a refused row changes no variable.
    if (const std::string refused = assign_row(into, row); !refused.empty()) return transaction_.note_failure(refused);
    return transaction_.note_success(1);
}

SqlResult Cursor::close() {
    if (!statement_) return transaction_.note_failure("游标没有打开");
    statement_.reset();
    return transaction_.note_success(0);
}

}  // namespace tollmere
