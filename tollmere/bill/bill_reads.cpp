/*
 * Wraps sqlca's reads for one bill step. Each result passes through note or check_retrieve, which
 * keep only the first failure's text, so a later failing read never overwrites it. Afterwards
 * failed, failure and outcome report that text, and leave_failure_for_host copies it back into
 * sqlca.
 */
#include "tollmere/bill/bill_reads.h"

#include "tollmere/database/cursor.h"
#include "tollmere/database/transaction.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/gf_get_sysparm.h"
#include "tollmere/frame/globals.h"

namespace tollmere {

BillReads::BillReads(Globals& globals) : g(globals), sqlca(globals.sqlca) {}

Text BillReads::parameter(const char* key, const char* fallback) {
    const SysparmRead got = read_sysparm(g, Text(std::string(key)), Text(std::string(fallback)));
    note(got.read);
    return got.value;
}

SqlResult BillReads::select_into(const std::string& sql, const std::vector<Value>& params,
                                 std::initializer_list<Into> into) {
    return check(sqlca.select_into(sql, params, into));
}

SqlResult BillReads::query(const std::string& sql, const std::vector<Value>& params,
                           std::vector<std::vector<Value>>& rows) {
    return check(sqlca.query(sql, params, rows));
}

SqlResult BillReads::check(const SqlResult& result) {
    note(result);
    return result;
}

void BillReads::note(const SqlResult& result) {
    if (result.failed() && !first_failure_) first_failure_ = result.error;
}

long BillReads::check_retrieve(long rows, const DataStore& store) {
    // A retrieve reports failure by a negative row count, not by a SqlResult, so the text is taken
    // from the DataStore.
    if (rows < 0 && !first_failure_) first_failure_ = store.database_error();
    return rows;
}

void BillReads::for_each_row(Cursor& cursor, const std::vector<Value>& params, std::initializer_list<Into> into,
                             const std::function<void()>& each) {
    note(cursor.open(params));
    while (check(cursor.fetch(into)).ok()) each();
    if (cursor.is_open()) note(cursor.close());
}

void BillReads::leave_failure_for_host() const {
    if (first_failure_) (void)sqlca.note_failure(*first_failure_);
}

// With no failure recorded, the text stands alone.
Failure BillReads::failure(const std::string& text) const { return {text + first_failure_.value_or("")}; }

Outcome<> BillReads::outcome(const std::string& text) const {
    if (failed()) return failure(text);
    return Done{};
}

}  // namespace tollmere
