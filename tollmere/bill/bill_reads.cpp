#include "tollmere/bill/bill_reads.h"

#include "tollmere/bill/bill_parameters.h"
#include "tollmere/frame/globals.h"
#include "tollmere/runtime/cursor.h"

namespace tollmere {

BillReads::BillReads(Globals& globals) : g(globals), sqlca(globals.sqlca) {}

Text BillReads::parameter(const char* key, const char* fallback) {
    Text value = bill_parameter(g, key, fallback);
    check(sqlca.SQLCode);
    return value;
}

long BillReads::select_into(const std::string& sql, const std::vector<Value>& params,
                            std::initializer_list<Into> into) {
    return check(sqlca.select_into(sql, params, into));
}

long BillReads::query(const std::string& sql, const std::vector<Value>& params,
                      std::vector<std::vector<Value>>& rows) {
    return check(sqlca.query(sql, params, rows));
}

long BillReads::check(long result) {
    if (result < 0 && !first_failure_) first_failure_ = sqlca.SQLCode < 0 ? sqlca.SQLErrText : std::string();
    return result;
}

void BillReads::for_each_row(Cursor& cursor, const std::vector<Value>& params, std::initializer_list<Into> into,
                             const std::function<void()>& each) {
    check(cursor.open(params));
    while (check(cursor.fetch(into)) == 0) each();
    if (cursor.is_open()) check(cursor.close());
}

Failure BillReads::failure(const std::string& text) const { return {text + first_failure_.value_or("")}; }

Outcome<> BillReads::outcome(const std::string& text) const {
    if (failed()) return failure(text);
    return Done{};
}

}  // namespace tollmere
