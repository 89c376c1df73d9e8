#include "tollmere/bill/pre_bill_record.h"

#include <iostream>
#include <string>

#include "tollmere/base/charset.h"
#include "tollmere/bill/bill_state.h"
#include "tollmere/database/transaction.h"

namespace tollmere {

const char* const kCountFailed = "修改预打次数失败!";
const char* const kStateFailed = "修改待结状态失败!";
const char* const kNotPutBack = "预打次数和待结状态未能恢复!";
const char* const kKeptMayBeOnPaper = "结帐单可能未打印完整!预打次数和待结状态已保留!";

namespace {

// Something of the record failed: nothing of it stays.
Failure undo(Transaction& sqlca, const char* text, const SqlResult& failed) {
    return {text + sqlca.rollback_after(failed)};
}

RecordAttempt undo_record(Transaction& sqlca, const char* text, const SqlResult& failed) {
    return {undo(sqlca, text, failed), failed.conflict()};
}

const char* const kBillCounts = "Select ch_tableno , int_print from mesk_u_table where ch_billno = ? order by ch_tableno";

// The count and state 'P' of one pre-bill on sqlca's transaction.
RecordAttempt write_record(Transaction& sqlca, bool whole_bill, const Text& as_billno, const Text& as_tableno) {
    RecordWritten record;
    // Only the requested table counts the print, also on a pre-bill of the whole bill; a table
    // without a row has nothing to count and the pre-bill stops.
    const SqlResult counted =
        sqlca.execute("update mesk_u_table Set int_print = int_print + 1 where ch_billno = ? and ch_tableno = ?",
                      {Value(as_billno), Value(as_tableno)});
    if (!counted.ok() || counted.rows == 0) return undo_record(sqlca, kCountFailed, counted);
    Nullable<std::int64_t> count;
    if (const SqlResult read =
            sqlca.select_into("Select int_print from mesk_u_table where ch_billno = ? and ch_tableno = ?",
                              {Value(as_billno), Value(as_tableno)}, {count});
        !read.ok())
        return undo_record(sqlca, kCountFailed, read);
    record.count = count.value_or(0);

    // Tables already waiting for settlement stay as they are: a reprint changes no row.
    const std::string rows = whole_bill ? " where ch_billno = ? and ch_state <> 'P'"
                                        : " where ch_tableno = ? and ch_billno = ? and ch_state <> 'P'";
    std::vector<Value> keys;
    if (!whole_bill) keys.emplace_back(as_tableno);
    keys.emplace_back(as_billno);
    if (const SqlResult read = sqlca.query(
            "Select ch_tableno , ch_state , ch_kind , dt_opertime from mesk_bt_table" + rows, keys, record.before);
        !read.ok())
        return undo_record(sqlca, kStateFailed, read);
    if (const SqlResult marked = sqlca.execute(
            "update mesk_bt_table set ch_state = 'P' , ch_kind = '0' , dt_opertime = getdate ( )" + rows, keys);
        !marked.ok())
        return undo_record(sqlca, kStateFailed, marked);
    if (const SqlResult read = sqlca.query(kBillCounts, {Value(as_billno)}, record.counts); !read.ok())
        return undo_record(sqlca, kStateFailed, read);
    return {record};
}

}  // namespace

Outcome<bool> begin_record_after_reads(Transaction& sqlca, const Text& as_billno) {
    // Nothing is written yet: whatever fails ends the transaction it is in, and says why.
    auto failed = [&](const std::string& why) {
        (void)sqlca.rollback();
        return Failure{kCountFailed + why};
    };
    const Outcome<BillState> read = read_bill_state(sqlca, as_billno);
    if (!read.ok()) return failed(read.failure());
    SqlResult begun = sqlca.rollback();
    if (begun.ok()) begun = sqlca.begin_write();
    if (!begun.ok()) return Failure{kCountFailed + begun.error};
    const Outcome<BillState> now = read_bill_state(sqlca, as_billno);
    if (!now.ok()) return failed(now.failure());
    return *now != *read;
}

RecordAttempt record_pre_bill(Transaction& sqlca, const PreBillTransactions& plan, bool whole_bill,
                              const Text& as_billno, const Text& as_tableno) {
    if (plan.commits && !sqlca.in_transaction()) {
        if (const SqlResult begun = sqlca.begin_write(); !begun.ok()) return {Failure{kCountFailed + begun.error}};
    }
    RecordAttempt record = write_record(sqlca, whole_bill, as_billno, as_tableno);
    if (!record.written.ok() || !plan.commits) return record;
    if (const SqlResult committed = sqlca.commit(); !committed.ok()) {
        // A server that took the COMMIT and then fell silent or out of reach may have recorded
        // it all the same: its text says so, and nothing here may claim otherwise. Only a
        // refusal it answered leaves nothing behind.
        if (committed.outcome_unknown()) return {Failure{committed.error}};
        return {Failure{kCountFailed + committed.error}, committed.conflict()};
    }
    return record;
}

Outcome<> put_back_pre_bill(Transaction& sqlca, const RecordWritten& record, const Text& as_billno,
                            const Text& as_tableno) {
    if (const SqlResult begun = sqlca.begin_write(); !begun.ok()) return Failure{kNotPutBack + begun.error};
    RecordWritten::Rows counts;
    if (const SqlResult read = sqlca.query(kBillCounts, {Value(as_billno)}, counts); !read.ok())
        return undo(sqlca, kNotPutBack, read);
    if (counts != record.counts) {
        // Another desk has printed since: its record stands, and only a read is left to end.
        (void)sqlca.rollback();
        return Done{};
    }
    const SqlResult uncounted = sqlca.execute(
        "update mesk_u_table Set int_print = int_print - 1 where ch_billno = ? and ch_tableno = ? and int_print = ?",
        {Value(as_billno), Value(as_tableno), Value(static_cast<long long>(record.count))});
    if (!uncounted.ok()) return undo(sqlca, kNotPutBack, uncounted);
    if (uncounted.rows == 0) {
        // The count moved under the comparison (a writer that does not wait for the writers'
        // turn): the state belongs to whoever moved it.
        (void)sqlca.rollback();
        return Done{};
    }
    for (const auto& row : record.before) {
        if (const SqlResult restored = sqlca.execute(
                "update mesk_bt_table set ch_state = ? , ch_kind = ? , dt_opertime = ? where ch_tableno = ? "
                "and ch_billno = ? and ch_state = 'P'",
                {row[1], row[2], row[3], row[0], Value(as_billno)});
            !restored.ok())
            return undo(sqlca, kNotPutBack, restored);
    }
    if (const SqlResult committed = sqlca.commit(); !committed.ok()) {
        // Taken back or not, nobody can say: the text says so, and that the database must be
        // looked at, never that the record stayed.
        if (committed.outcome_unknown()) return Failure{committed.error};
        return Failure{kNotPutBack + committed.error};
    }
    return Done{};
}

std::string RecordGuard::put_back() {
    settled_ = true;
    return put_back_pre_bill(sqlca_, record_, billno_, tableno_).failure();
}

RecordGuard::~RecordGuard() {
    if (settled_) return;
    try {
        // Whatever the print left open ends here; the put back begins its own transaction and
        // says for itself whether the connection still serves.
        (void)sqlca_.rollback();
        const std::string failure = put_back();
        if (!failure.empty()) std::cerr << "tollmere: " << gbk_to_utf8(failure) << std::endl;
    } catch (...) {
        // Already leaving by an exception: the record stays as committed, and that one goes on.
    }
}

}  // namespace tollmere
