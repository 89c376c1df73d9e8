// n_func, the library's utility object (the global gfunc): system parameters and variables,
// the settings load with the database-role check and small utilities, and for hosts the
// routines of receipt printing and the cash drawer and the discount columns, which forward to
// the classes of those folders (each group below says where; frame sits below them, so the
// forwards are defined there too), and the customer displays' routines, which it has as a
// CustomerDisplay (customer_display.h, defined in tollmere/display/). It reaches sqlca, gvar and
// gefunc through the context it was created with; a missing one is the runtime's null-object
// error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/base/datetime.h"
#include "tollmere/base/ini_file.h"
#include "tollmere/base/nullable.h"
#include "tollmere/database/sql_result.h"
#include "tollmere/frame/customer_display.h"

namespace tollmere {

class Globals;
class DataWindowControl;
class DataWindowChild;

class n_func : public CustomerDisplay {
public:
    explicit n_func(Globals& globals);
    n_func(const n_func&) = delete;
    n_func& operator=(const n_func&) = delete;

    Globals& globals() const { return g_; }

    // System parameters (mesk_sys_parameter) and system variables (t_sys_system).
    // The value of a parameter, or the default when it has no row (a NULL value stays NULL).
    Text f_get_sysparm(const Text& as_parameter, const Text& as_default);
    // Called by hosts; nothing in this library calls the three below.
    // Inserts or updates a parameter; 1 when the statement succeeded, else 0. Does not commit.
    std::int16_t f_set_sysparm(const Text& as_parameter, const Text& as_value, const Text& as_memo);
    // Reads the parameter table (not t_sys_system): the value, or "" when there is no row or the
    // read failed (sqlca says which).
    Text of_get_sysvar(const Text& ls_varcode);
    // Stores a system variable and commits; on failure rolls back and returns false.
    bool of_set_sysvar(const Text& ls_varcode, const Text& ls_varvalue);

    // Settings load: section "pos" of gvar.initfile into gvar, then the database-role check,
    // the branch code and the business parameters. false after a refusal (with its message).
    bool of_default_global_var();
    // The same load from a settings file start-up has already read (read_site_files), so the
    // file is read once per run and checked where it was read.
    bool of_default_global_var(const IniFile& settings);

    // Utilities. Hosts call them; the library itself uses only read_server_time, of_delay and
    // of_getcomputername.
    Text f_get_spell(const Text& as_inputstring);
    // The database server's date and time; the initial date-time when the statement fails.
    Nullable<DateTime> f_get_sysdatetime();
    // The same read for the library: `now` holds the server's time only when the result is ok.
    SqlResult read_server_time(Nullable<DateTime>& now);
    std::int16_t f_choose_code(const Text& as_title, const Text& as_grid, const Text& as_sql, const Text& as_no,
                               const Text& as_name, const Text& as_moreselect, const Text& as_filter);
    // Field n (from 1) of s, fields separated by the byte c where a character begins.
    Text pub_f_xsubs(const Text& s, const Nullable<char>& c, const Nullable<std::int16_t>& n);
    // Blocks the caller for at least al_milliseconds of the runtime's elapsed time.
    void of_delay(const Nullable<std::int32_t>& al_milliseconds);
    // true: announce this instance (true when another had announced itself); false or NULL:
    // withdraw the announcement (true when one was withdrawn).
    bool of_appruning(const Nullable<bool>& run_or_stop);
    // Stores the computer name in gvar.gs_computer.
    void of_getcomputername();
    // At most ai_len bytes of as_string, never half of a double-byte character.
    Text of_intercept_string(const Text& as_string, const Nullable<std::int16_t>& ai_len);

    // Receipt printing and the cash drawer, kept here for hosts (nothing in this library calls
    // the forwards): one-line forwards defined in tollmere/receipt/n_func_receipt.cpp.
    // ReceiptPrinter (receipt/receipt_printer.h) and CashDrawer (receipt/cash_drawer.h) hold the
    // behaviour and state its contract; the library's own callers use those classes.
    bool of_print(const Text& outputstr);
    bool of_print(const std::vector<Text>& outputstr);
    Text of_change_printstr(const Text& as_source);
    Text of_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen, const Nullable<std::int16_t>& alignment);
    bool of_print_win();
    bool of_print_header();
    void of_print_header(const Text& as_cashierno, const Text& as_flowno, const Nullable<DateTime>& adt_operdate,
                         const Text& as_branchno);
    bool of_print_footer(const Nullable<bool>& footer_flag);
    Text of_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                      std::int16_t stopbits);
    Text pos_f_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                         std::int16_t stopbits);
    void of_open_drawer();
    void of_add_opendrawer_number();
    void of_open_drawer_last();

    // Discount columns, kept here for hosts (nothing in this library calls them): one-line
    // forwards defined in tollmere/grid/n_func_discount.cpp; DiscountColumns
    // (grid/discount_columns.h) holds the behaviour.
    void of_output_discount(DataWindowControl* adw);
    void of_output_discount(DataWindowChild* adw);

private:
    Globals& g_;
};

}  // namespace tollmere
