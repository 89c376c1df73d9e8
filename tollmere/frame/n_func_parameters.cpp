// System parameters and system variables of n_func.
#include "tollmere/database/autocommit_paused.h"
#include "tollmere/frame/gf_get_sysparm.h"
#include "tollmere/frame/globals.h"
#include "tollmere/frame/n_func.h"

namespace tollmere {

Text n_func::f_get_sysparm(const Text& as_parameter, const Text& as_default) {
    // The host reads why a read failed from sqlca, as it always has.
    return gf_get_sysparm(g_, as_parameter, as_default).value;
}

std::int16_t n_func::f_set_sysparm(const Text& as_parameter, const Text& as_value, const Text& as_memo) {
    Transaction& sqlca = g_.sqlca;
    // The count decides between an insert and an update, and the table has no key to refuse a
    // second row: it is read once the writers' turn is ours, so no other desk adds the parameter
    // between the count and the write. On a sqlca that commits each statement by itself the two
    // are one transaction of their own, committed here.
    const AutoCommitPaused own(sqlca);
    if (!sqlca.begin_write().ok()) return 0;
    // A count that could not be read says nothing about the row: writing then could add a
    // second row for the parameter.
    Nullable<long> ll_count = 0L;
    if (!sqlca
             .select_into("Select count(*) from mesk_sys_parameter where vch_parameter = ?", {Value(as_parameter)},
                          {Into(ll_count)})
             .ok())
        return 0;
    const SqlResult written =
        equals(ll_count, Nullable<long>(0L))
            ? sqlca.execute("insert into mesk_sys_parameter (vch_parameter, vch_value, vch_explain) values (?, ?, ?)",
                            {Value(as_parameter), Value(as_value), Value(as_memo)})
            : sqlca.execute("update mesk_sys_parameter set vch_value = ? where vch_parameter = ?",
                            {Value(as_value), Value(as_parameter)});
    if (!written.ok()) return 0;
    return own.paused() && !sqlca.commit().ok() ? 0 : 1;
}

Text n_func::of_get_sysvar(const Text& ls_varcode) {
    // "" for a failed read as for a missing row; the host tells them apart by sqlca.
    return gf_get_sysparm(g_, ls_varcode, Text(std::string())).value;
}

bool n_func::of_set_sysvar(const Text& ls_varcode, const Text& ls_varvalue) {
    Transaction& sqlca = g_.sqlca;
    // After a failed statement the transaction is rolled back; whether that rollback went
    // through adds nothing to the false the host gets (a refused one ends at disconnect).
    auto give_up = [&] {
        (void)sqlca.rollback();
        return false;
    };
    // The update decides whether an insert follows: it runs once the writers' turn is ours, so
    // no other desk adds the variable in between, and on a sqlca that commits each statement by
    // itself both are one transaction.
    const AutoCommitPaused own(sqlca);
    if (!sqlca.begin_write().ok()) return give_up();
    const SqlResult updated = sqlca.execute(
        "update t_sys_system SET sys_var_value = ? "
        "WHERE ( Upper ( LTRIM ( RTRIM ( sys_var_id ) ) ) = Upper ( LTRIM ( RTRIM ( ? ) ) ) )",
        {Value(ls_varvalue), Value(ls_varcode)});
    if (!updated.ok()) return give_up();
    // A variable that exists (once or more) has been updated; only a missing one is added, and
    // an addition that fails must not be committed as if it had worked.
    if (updated.rows == 0 &&
        !sqlca
             .execute("INSERT t_sys_system ( sys_var_id , sys_var_name , sys_var_value ) VALUES ( ?, ?, ? )",
                      {Value(ls_varcode), Value("系统变量" + ls_varcode), Value(ls_varvalue)})
             .ok())
        return give_up();
    // A COMMIT refused (the file locked past the wait) has rolled back: the value was not stored,
    // and SQLErrText says why.
    return sqlca.commit().ok();
}

}  // namespace tollmere
