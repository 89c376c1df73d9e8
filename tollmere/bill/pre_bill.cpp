#include "tollmere/bill/pre_bill.h"

#include <optional>
#include <string>

#include "tollmere/bill/pre_bill_amounts.h"
#include "tollmere/bill/pre_bill_transactions.h"
#include "tollmere/bill/slip_dispatch.h"
#include "tollmere/bill/slip_printing_bound.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/database/autocommit_paused.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/globals.h"
#include "tollmere/layouts/d_ord_ub_bill.h"
#include "tollmere/layouts/d_ord_ub_tollmere.h"

namespace tollmere {

namespace {
constexpr const char* kMayBeOnPaperCommit = "结帐单可能已打印!请提交事务以保留预打次数和待结状态!";

// How often a pre-bill whose record met a change committed after its reads (by a writer that
// is not this library, and so did not wait for the writer's turn) reads its bill again before
// it gives up with the database's text.
constexpr int kSnapshotAttempts = 3;

}  // namespace

bool pre_bill_may_be_on_paper(const std::string& text) {
    const std::string ending = kMayBeOnPaperCommit;
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string print_pre_bill(Globals& g, DataStore& lines, const Text& as_tableno, const Text& as_operid,
                           const Text& as_billno, const Text& as_plane, PreBillRecord road) {
    Transaction& sqlca = g.sqlca;
    const PreBillTransactions plan = plan_pre_bill_transactions(sqlca, road);
    if (!plan.refused.empty()) return plan.refused;
    // AutoCommit is off while the pre-bill runs its own transactions, and on again after it with
    // nothing of the pre-bill left open (the record is committed or undone by then).
    const AutoCommitPaused paused(sqlca, plan.suspends_autocommit);
    // In a caller's open transaction the reads that decide the record come after the writers'
    // turn as well, which the record's first write would take anyway: no other desk of ours
    // commits between them and the record.
    if (!plan.begins && !sqlca.AutoCommit)
        if (const SqlResult turn = sqlca.begin_write(); !turn.ok()) return kCountFailed + turn.error;
    std::optional<SlipRows> slip;
    std::optional<RecordWritten> recorded;
    // On a file the reads run apart from the record until the record's writer's turn is ours;
    // from then on they run in the writer's transaction.
    bool writers_turn = false;
    for (int attempt = 1; !recorded; ++attempt) {
        // The slip's reads, its amounts and its record are one transaction, begun once the
        // writer's turn is ours, so they all describe the bill at one moment; any read before
        // (the table's bill) ends here. A caller's transaction that is not open yet begins the
        // same way, and its writes wait for another front desk instead of failing when they meet it.
        if (plan.begins && !writers_turn) {
            (void)sqlca.rollback();
            if (!plan.reads_apart)
                if (const SqlResult begun = sqlca.begin_snapshot(); !begun.ok()) return kCountFailed + begun.error;
        }
        const Outcome<PreBillFigures> figures = gather_pre_bill(g, lines, as_tableno, as_operid, as_billno);
        if (!figures.ok()) return figures.failure();

        slip.emplace(DataStore(d_ord_ub_tollmere()));
        slip->count_later = true;
        const int kind = figures->whole_bill ? kOpenTablesPreBill : kTablePreBill;
        const Outcome<> composed =
            compose_bill_slip(g, *slip, kind, figures->bill, Text(std::string()), as_billno, as_tableno, as_plane);
        if (!composed.ok()) return composed.failure();

        // A record written on what another desk has changed since (a bill settled, a line added)
        // would print a slip for a bill that is not there: the bill is read again, the writer's
        // turn held, before anything is written.
        if (plan.reads_apart && !writers_turn) {
            const Outcome<bool> changed = begin_record_after_reads(sqlca, as_billno);
            if (!changed.ok()) return changed.failure();
            writers_turn = true;
            if (*changed) continue;
        }

        // The record is in before the first byte prints. One that met a change made after the
        // reads has rolled back: the bill is read again.
        RecordAttempt record = record_pre_bill(sqlca, plan, figures->whole_bill, as_billno, as_tableno);
        if (record.conflict && plan.begins && attempt < kSnapshotAttempts) continue;
        if (!record.written.ok()) return record.written.failure();
        recorded = *record.written;
    }
    std::optional<RecordGuard> guard;
    if (plan.commits) guard.emplace(sqlca, *recorded, as_billno, as_tableno);
    number_pre_bill(g, *slip, long(recorded->count));

    // The caller's transaction stays open while the slip prints: the server must not take
    // the printing for a desk gone silent and end the session under it.
    if (!plan.commits)
        if (const SqlResult held = sqlca.hold_open(slip_printing_bound(g, slip->slip)); !held.ok()) return held.error;
    const SlipSent sent = send_bill_slip(g, slip->slip, as_plane);
    // The record waits in the host's transaction: a slip that may be on paper needs it committed.
    if (!plan.commits) return sent.may_still_print ? sent.failure + kMayBeOnPaperCommit : sent.failure;
    // A read of the dispatch (the driver route's printer) keeps nothing open behind the slip;
    // a connection that cannot even end it fails the put back below.
    (void)sqlca.rollback();
    // A slip on paper, whole or in part, keeps its record: no slip prints without one.
    if (sent.failure.empty() || sent.may_still_print) guard->keep();
    if (sent.failure.empty()) return {};
    if (sent.may_still_print) return sent.failure + kKeptMayBeOnPaper;
    return sent.failure + guard->put_back();
}

std::string f_wf_print_bill(Globals& g, const Text& as_tableno, const Text& as_operid, const Text& as_billno,
                            const Text& as_plane) {
    DataStore lines(d_ord_ub_bill());
    return print_pre_bill(g, lines, as_tableno, as_operid, as_billno, as_plane, PreBillRecord::CallersTransaction);
}

}  // namespace tollmere
