// The end of a bill slip: the totals cells with the amount due, the payments of a settlement
// with their member or voucher details, the signature line and the footer.
#include <string>
#include <vector>

#include "tollmere/base/text.h"
#include "tollmere/bill/bill_parameters.h"
#include "tollmere/bill/bill_reads.h"
#include "tollmere/bill/slip_rows.h"
#include "tollmere/database/cursor.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_global.h"

namespace tollmere {
namespace {

using Amount = Nullable<Decimal>;

// Every totals cell but a line's last is padded to this many bytes.
constexpr long kTotalsCellWidth = 16;

// Payment modes (ch_paymodeno) whose slip line says more than the amount.
constexpr const char* kRunOutMode = "ZZ";        // the guest left without paying
constexpr const char* kMemberCreditMode = "01";  // on a member's account
constexpr const char* kMemberCardMode = "02";    // from a member's stored-value card
// ch_hqflag of a payment: a deposit taken in, or a member of the head office.
constexpr const char* kDepositPayment = "E";
constexpr const char* kHeadOfficeMember = "Y";

// Totals cells, `columns` to a line, every cell but a line's last padded to kTotalsCellWidth.
// A NULL column count pads nothing and never ends a line.
class TotalsLines {
public:
    explicit TotalsLines(Nullable<long> columns) : columns_(columns) {}

    void place(std::string cell) {
        const bool more_on_line = !columns_.is_null() && column_ < columns_.value();
        if (len(cell) < kTotalsCellWidth && more_on_line) cell += blanks(kTotalsCellWidth - len(cell));
        append(cell);
        if (!columns_.is_null() && column_ >= columns_.value())
            end_line();
        else
            ++column_;
    }
    // A cell after which the line always ends.
    void place_last_of_line(std::string cell) {
        const bool more_on_line = !columns_.is_null() && column_ < columns_.value();
        if (len(cell) < kTotalsCellWidth && more_on_line) cell += blanks(kTotalsCellWidth - len(cell));
        append(cell);
        end_line();
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void append(const std::string& cell) {
        if (lines_.size() < line_) lines_.resize(line_);
        lines_[line_ - 1] += cell;
    }
    void end_line() {
        ++line_;
        column_ = 1;
    }
    Nullable<long> columns_;
    std::size_t line_ = 1;
    long column_ = 1;
    std::vector<std::string> lines_;
};

bool nonzero(const Amount& amount) { return !amount.is_null() && amount.value() != Decimal(); }

// label + value; a NULL value leaves the cell blank rather than the whole line.
std::string money_cell(const std::string& label, const Amount& value) {
    return value.is_null() ? std::string() : label + slip_money(value);
}

void payments(BillReads& reads, SlipRows& rows, const Text& as_payno) {
    Transaction& sqlca = reads.sqlca;
    Cursor cursor(sqlca,
                  "Select ch_paymodeno , num_rate , num_payamount , num_change , num_change_rmb , num_amount_diff , "
                  "num_realamount , num_face , vch_voucherno , num_card_remain , num_card_point , num_point , ch_hqflag "
                  "from mesk_u_checkout_detail where ch_payno = ? and not ( ch_paymodeno = 'XX' or ch_paymodeno = "
                  "'YY' ) order by int_flowID");
    Text mode, voucher, hqflag;
    Amount rate, pay, change, change_rmb, diff, real, face, remain, points, point;
    const std::initializer_list<Into> row{mode, rate, pay, change, change_rmb, diff, real,
                                          face, voucher, remain, points, point, hqflag};
    reads.for_each_row(cursor, {Value(as_payno)}, row, [&] {
        Text name;
        if (is_exactly(mode, kRunOutMode)) {
            name = Text("跑单");
        } else {
            if (!reads
                     .select_into("Select vch_paymode from mesk_bt_paymode where ch_paymodeno = ?", {Value(mode)},
                                  {name})
                     .ok() ||
                name.is_null())
                name = mode;
        }
        std::string text = name.value_or("") + (is_exactly(hqflag, kDepositPayment) ? "(押金):" : ":") + slip_money(pay);
        if (equals(pay, real)) {
            if (nonzero(face)) text += "  面额:" + slip_money(face);
        } else {
            if (nonzero(change)) text += "  找零:" + slip_money(change);
            if (nonzero(change_rmb)) text += "  RMB找零:" + slip_money(change_rmb);
        }
        rows.add(Text(text));

        if (voucher.is_null() || trim(voucher.value()).empty()) return;
        if (is_exactly(mode, kMemberCreditMode) || is_exactly(mode, kMemberCardMode)) {
            const bool head_office = is_exactly(hqflag, kHeadOfficeMember);
            // A member without a row shows no name, and an account without one keeps the payment's
            // own balance and points; a failed read ends the slip through reads.failed().
            std::string member;
            if (!reads
                     .select_into(std::string("Select IsNull ( vch_member , vch_memberno ) from ") +
                                      (head_office ? "t_mhq_member" : "t_m_member") + " where vch_memberno = ?",
                                  {Value(voucher)}, {member})
                     .ok())
                member.clear();
            if (reads
                    .select_into(std::string("Select IsNull ( num_amount , 0 ) , IsNull ( num_point , 0 ) from ") +
                                     (head_office ? "t_mhq_curamount" : "t_m_curamount") + " where vch_memberno = ?",
                                 {Value(voucher)}, {remain, points})
                    .failed())
                return;
            rows.add(Text((is_exactly(mode, kMemberCreditMode) ? "可挂账额:" : "充值卡余额:") + slip_money(remain) + "  积分:" +
                          slip_money(points)));
            rows.add(Text("会员:" + member + "(" + voucher.value() + ")"));
        } else {
            rows.add(Text("编号:" + voucher.value()));
        }
    });
}

// The amounts of the bill, each in its cell, and the amount due: the consumption with its
// charges, less what was given or taken off (a waived charge adds nothing).
Amount place_amounts(BillReads& reads, TotalsLines& totals, const st_ord_ub_printbill& bill) {
    Amount due = bill.cost;
    auto less = [&](const Amount& amount) {
        if (!due.is_null()) due = due.value() - amount.value();
    };
    auto more = [&](const Amount& amount) {
        if (!due.is_null()) due = due.value() + amount.value();
    };
    if (nonzero(bill.cost)) totals.place(money_cell("消费:", bill.cost));
    if (nonzero(bill.service)) {
        const Text label = reads.parameter("service_alias", "服务费");
        totals.place(money_cell(label.value_or("") + ":", bill.service) + (is_true(bill.service_free) ? "(免)" : ""));
        if (!is_true(bill.service_free)) more(bill.service);
    }
    if (nonzero(bill.discount)) {
        totals.place(money_cell("折扣:", bill.discount));
        less(bill.discount);
    }
    if (nonzero(bill.present)) {
        totals.place(money_cell("赠送:", bill.present));
        less(bill.present);
    }
    if (nonzero(bill.lowcost)) {
        totals.place(money_cell("低消:", bill.lowcost) + (is_true(bill.low_free) ? "(免)" : ""));
        if (!is_true(bill.low_free)) more(bill.lowcost);
    }
    const std::pair<const char*, const Amount*> taken_off[] = {
        {"已收:", &bill.already}, {"押金:", &bill.deposit}, {"免单:", &bill.free}, {"抹零:", &bill.blotout}};
    for (const auto& [label, amount] : taken_off) {
        if (!nonzero(*amount)) continue;
        totals.place(money_cell(label, *amount));
        less(*amount);
    }
    return due;
}

// The totals cells: the amounts, the amount due ending its line, the average per person and
// the gift vouchers when switched on; a rule below them.
void totals_block(BillReads& reads, SlipRows& rows, const st_ord_ub_printbill& bill) {
    const Text columns_text = reads.parameter("bp_offcols", "2");
    TotalsLines totals(columns_text.is_null() ? Nullable<long>() : Nullable<long>(to_long(columns_text.value())));
    const Amount due = place_amounts(reads, totals, bill);
    totals.place_last_of_line(money_cell("应收:", due));
    if (switched_on(reads.parameter("bp_avg", "0"))) {
        const long divisor = rows.persons == 0 ? 1 : rows.persons;
        totals.place(money_cell("人均:", due.is_null() ? Amount() : Amount(due.value() / Decimal(divisor))));
    }
    if (switched_on(reads.parameter("bp_gift", "1"))) totals.place(money_cell("发礼券:", bill.gift));
    for (const std::string& line : totals.lines())
        if (!line.empty()) rows.add(Text(line));
    rows.rule_below_last();
}

// The footer of the settings, a line per "|n" piece, after a blank line. On the port route the
// receipt printer's footer prints it instead.
void footer(const n_global& gvar, SlipRows& rows, const SlipRoute& route) {
    if (route.flag == kPortRoute || trim(gvar.gs_footer).empty()) return;
    rows.add(Text());
    std::string rest = gvar.gs_footer;
    // A trail byte may be "|": the pieces end only where a character begins.
    for (auto at = find_whole(rest, "|n"); at != std::string::npos; at = find_whole(rest, "|n")) {
        rows.add(Text(rest.substr(0, at)));
        rest.erase(0, at + 2);
    }
    rows.add(Text(rest));
}

}  // namespace

Outcome<> compose_totals(Globals& g, SlipRows& rows, const SlipRoute& route, int ai_type,
                         const st_ord_ub_printbill& bill, const Text& as_payno) {
    BillReads reads(g);
    totals_block(reads, rows, bill);
    if (!is_pre_bill(ai_type)) payments(reads, rows, as_payno);
    if (switched_on(reads.parameter("bp_underwrite", "1"))) {
        rows.add(Text());
        rows.add(Text("签名:"));
    }
    footer(g.var(), rows, route);
    return reads.outcome("读取账单合计失败!");
}

}  // namespace tollmere
