// The reads of one step of the bill road (a stage of a slip, an amount of the pre-bill): every
// statement's result is looked at where it returns. A step reads on past a failure, as the
// slip always has, so its statements are the same whatever fails; what it answers is the first
// failure, with the database's text, for its caller to look at before the next step.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tollmere/base/nullable.h"
#include "tollmere/base/value.h"
#include "tollmere/bill/outcome.h"
#include "tollmere/database/host_variable.h"
#include "tollmere/database/reads_for_host.h"
#include "tollmere/database/sql_result.h"

namespace tollmere {

class Cursor;
class DataStore;
class Globals;
class Transaction;

class BillReads {
public:
    explicit BillReads(Globals& g);

    Globals& g;
    Transaction& sqlca;

    // A system parameter, or the fallback when it has no row (or its read failed, which is
    // looked at as every read is).
    Text parameter(const char* key, const char* fallback);
    // sqlca's, looked at and handed back: the caller decides from its own copy (a later read
    // cannot change it), or leaves a failure to failed().
    SqlResult select_into(const std::string& sql, const std::vector<Value>& params, std::initializer_list<Into> into);
    SqlResult query(const std::string& sql, const std::vector<Value>& params, std::vector<std::vector<Value>>& rows);
    // The result of any other statement (a server-time read, say): failed() keeps its text.
    SqlResult check(const SqlResult& result);
    // A DataStore's retrieve: below 0 it failed, with the DataStore's text. Returns the rows.
    long check_retrieve(long rows, const DataStore& store);
    // Opens the cursor, runs `each` after every row it fetches into `into` and closes it, every
    // result looked at: the rows end at the last one or at a failed fetch.
    void for_each_row(Cursor& cursor, const std::vector<Value>& params, std::initializer_list<Into> into,
                      const std::function<void()>& each);

    bool failed() const { return first_failure_.has_value(); }
    // Leaves the first failure in sqlca (SQLCode -1, the database's text) for a host that
    // called a bill routine by name: the routine's numeric answer cannot tell it, and the
    // statement that ran last (a cursor's close) would otherwise leave SQLCode 0.
    void leave_failure_for_host() const;
    // `text` followed by the first failure's text.
    Failure failure(const std::string& text) const;
    // Done, or the failure with `text` in front.
    Outcome<> outcome(const std::string& text) const;

private:
    void note(const SqlResult& result);

    std::optional<std::string> first_failure_;
};

// A bill routine called by a host: `routine` reads through one BillReads, and the first of
// its reads that failed is left in sqlca; the routine's own answer is returned unchanged. A
// transaction its reads began on a sqlca with none open ends before it returns.
template <class Routine>
auto for_host(Globals& g, Routine&& routine) {
    BillReads reads(g);
    const ReadsForHost own_reads(reads.sqlca);
    auto answer = routine(reads);
    reads.leave_failure_for_host();
    return answer;
}

}  // namespace tollmere
