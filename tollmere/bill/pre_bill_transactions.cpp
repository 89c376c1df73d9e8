#include "tollmere/bill/pre_bill_transactions.h"

#include "tollmere/database/transaction.h"

namespace tollmere {

const char* const kSerializableRefused =
    "未预打:调用方的事务为可串行化级别(Lock TS/SS),提交时可能因冲突丢失预打记录,请先提交或回滚该事务!";

PreBillTransactions plan_pre_bill_transactions(const Transaction& sqlca, PreBillRecord road) {
    PreBillTransactions plan;
    const bool hosts_open = road == PreBillRecord::CallersTransaction && sqlca.in_transaction();
    if (hosts_open) {
        // Used as it is: it holds work of the host, so the pre-bill can neither begin nor end it.
        if (sqlca.commit_can_conflict()) plan.refused = kSerializableRefused;
        return plan;
    }
    plan.begins = true;
    if (road == PreBillRecord::CallersTransaction && !sqlca.AutoCommit) return plan;
    plan.commits = true;
    plan.reads_apart = sqlca.reads_see_one_moment();
    plan.suspends_autocommit = sqlca.AutoCommit;
    return plan;
}

}  // namespace tollmere
