/*
 * Defines the read-only layout of a bill's order lines from mesk_u_orderdish and works out its
 * computed figures on demand. bill_figure finds the named expression in kFields and parses it
 * against the DataStore's own layout. It then evaluates that expression for one row, or adds it up
 * over every row in Decimal.
 */
#include "tollmere/layouts/d_ord_ub_bill.h"

#include <memory>

#include "tollmere/base/text.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/datawindow/row_expression.h"

namespace tollmere {
namespace {

// One computed figure; bill_figure compares the lower-cased requested name with `name`, so each
// name here must be lower case.
struct ComputedField {
    const char* name;
    bool summed;             // summed over all rows, else the row's own value
    const char* expression;  // per row
};

// Worked row: num_num 3, num_back 1, num_price 10, num_price_add 2, int_discount 80, not present.
// cost and amount are 2 * 12 = 24, present is 0, discount is 24 * (1 - 0.8) = 4.8 and total is 24
// * 0.8 = 19.2. When the row is present, present takes the 24 and discount and total give 0.
constexpr ComputedField kFields[] = {
    {"cost", true, "( num_num - num_back ) * ( num_price + num_price_add )"},
    {"present", true, "if (ch_presentflag = 'Y' , (num_num - num_back) * (num_price + num_price_add) , 0 )"},
    {"discount", true,
     "if ( ch_presentflag = 'Y' , 0 , ( num_num - num_back ) * ( num_price + num_price_add ) * ( 1 - int_discount * "
     "0.01) )"},
    {"total", true,
     "if ( ch_presentflag = 'Y' , 0 , (num_num - num_back ) * (num_price + num_price_add) * int_discount * 0.01 )"},
    {"amount", false, "(num_num - num_back) * (num_price + num_price_add)"},
};

// Gathers the row's items in the order of the layout's columns, the same layout the expression was
// parsed against.
std::vector<Value> row_values(const DataStore& lines, long row) {
    std::vector<Value> values;
    for (const Column& column : lines.layout().columns) values.push_back(lines.get_item(row, column.name));
    return values;
}

}  // namespace

Layout d_ord_ub_bill() {
    Layout layout;
    layout.name = kBillLinesLayout;
    layout.columns = {
        Column{"int_flowID", ColumnType::Long, 10},   Column{"ch_billno", ColumnType::Text, 20},
        Column{"ch_tableno", ColumnType::Text, 10},   Column{"int_id", ColumnType::Long, 10},
        Column{"ch_dishno", ColumnType::Text, 10},    Column{"vch_spec", ColumnType::Text, 60},
        Column{"num_num", ColumnType::Decimal, 12},   Column{"num_back", ColumnType::Decimal, 12},
        Column{"num_price", ColumnType::Decimal, 12}, Column{"num_price_org", ColumnType::Decimal, 12},
        Column{"num_price_add", ColumnType::Decimal, 12}, Column{"int_discount", ColumnType::Long, 10},
        Column{"vch_memberno", ColumnType::Text, 20}, Column{"vch_print_memo", ColumnType::Text, 100},
        Column{"ch_consult", ColumnType::Text, 1},    Column{"ch_suitflag", ColumnType::Text, 1},
        Column{"ch_suitno", ColumnType::Text, 10},    Column{"ch_specialflag", ColumnType::Text, 1},
        Column{"ch_faviurable", ColumnType::Text, 1}, Column{"ch_presentflag", ColumnType::Text, 1},
        Column{"ch_hungflag", ColumnType::Text, 1},   Column{"vch_operID", ColumnType::Text, 10},
        Column{"dt_operdate", ColumnType::DateTime, 19}, Column{"vch_computer", ColumnType::Text, 40},
        Column{"ch_payno", ColumnType::Text, 20},     Column{"ch_togono", ColumnType::Text, 20},
        Column{"wirless_no", ColumnType::Text, 10},   Column{"ch_saveflag", ColumnType::Text, 1},
    };
    // No column is updatable, so this layout only reads lines and never writes them back.
    for (Column& column : layout.columns) column.updatable = false;
    // The two placeholders take the bill number and the table pattern. Rows with a non-NULL
    // ch_payno are left out, and the remaining rows come in int_flowID order.
    layout.select =
        "Select int_flowID, ch_billno, ch_tableno, int_id, ch_dishno, vch_spec, num_num, num_back, num_price, "
        "num_price_org, num_price_add, int_discount, vch_memberno, vch_print_memo, ch_consult, ch_suitflag, "
        "ch_suitno, ch_specialflag, ch_faviurable, ch_presentflag, ch_hungflag, vch_operID, dt_operdate, "
        "vch_computer, ch_payno, ch_togono, wirless_no, ch_saveflag from mesk_u_orderdish "
        "where ch_billno = ? and ch_tableno like ? and ch_payno is null order by int_flowID";
    // The grid the window keeps hidden: its drop-down layouts for dishes and tables.
    layout.objects = {
        {"column", "ch_dishno", {{"edit.style", "dddw"}, {"dddw.name", "dddw_dish"}}},
        {"column", "ch_tableno", {{"edit.style", "dddw"}, {"dddw.name", "dddw_table"}}},
    };
    return layout;
}

Nullable<Decimal> bill_figure(const DataStore& lines, const std::string& name, long row) {
    for (const ComputedField& field : kFields) {
        // Matching is by the lower-cased name, so "Cost" finds cost. A name matching no entry
        // falls through to the NULL at the end.
        if (lower(name) != field.name) continue;
        std::string error;
        // The expression is parsed anew on every call; when parsing fails the error text is
        // dropped and the result is NULL.
        auto expression = RowExpression::parse(field.expression, lines.layout(), error);
        if (!expression) return {};
        if (!field.summed) {
            // Rows are 1-based, so row 0, or any row past row_count, gives NULL.
            if (row < 1 || row > lines.row_count()) return {};
            return expression->evaluate(row_values(lines, row)).as_decimal();
        }
        // Rows whose value is NULL add nothing, as the runtime's sum passes over them.
        Decimal sum;
        // The row argument plays no part for summed figures. With no rows, the default-constructed
        // Decimal is returned. Example: rows giving 24 and NULL sum to 24.
        for (long r = 1; r <= lines.row_count(); ++r) {
            Nullable<Decimal> value = expression->evaluate(row_values(lines, r)).as_decimal();
            if (!value.is_null()) sum += value.value();
        }
        return sum;
    }
    return {};
}

}  // namespace tollmere
