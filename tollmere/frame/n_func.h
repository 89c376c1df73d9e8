// n_func, the library's utility object (the global gfunc): system parameters and variables,
// the settings load with the database-role check, small utilities, and (defined in
// tollmere/receipt) receipt printing and the cash drawer. It reaches sqlca, gvar and gefunc
// through the context it was created with; a missing one is the runtime's null-object error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tollmere/runtime/datetime.h"
#include "tollmere/runtime/nullable.h"

namespace tollmere {

class Globals;

class n_func {
public:
    explicit n_func(Globals& globals);
    n_func(const n_func&) = delete;
    n_func& operator=(const n_func&) = delete;

    Globals& globals() const { return g_; }

    // System parameters (mesk_sys_parameter) and system variables (t_sys_system).
    // The value of a parameter, or the default when it has no row (a NULL value stays NULL).
    Text f_get_sysparm(const Text& as_parameter, const Text& as_default);
    // Inserts or updates a parameter; 1 when the statement succeeded, else 0. Does not commit.
    std::int16_t f_set_sysparm(const Text& as_parameter, const Text& as_value, const Text& as_memo);
    // Reads the parameter table (not t_sys_system): the value, or "" when there is no row.
    Text of_get_sysvar(const Text& ls_varcode);
    // Stores a system variable and commits; on failure rolls back and returns false.
    bool of_set_sysvar(const Text& ls_varcode, const Text& ls_varvalue);

    // Settings load: section "pos" of gvar.initfile into gvar, then the database-role check,
    // the branch code and the business parameters. false after a refusal (with its message).
    bool of_default_global_var();

    // Utilities.
    Text f_get_spell(const Text& as_inputstring);
    // The database server's date and time; the initial date-time when the statement fails.
    Nullable<DateTime> f_get_sysdatetime();
    std::int16_t f_choose_code(const Text& as_title, const Text& as_grid, const Text& as_sql, const Text& as_no,
                               const Text& as_name, const Text& as_moreselect, const Text& as_filter);
    // Field n (from 1) of s, fields separated by the byte c.
    Text pub_f_xsubs(const Text& s, const Nullable<char>& c, const Nullable<std::int16_t>& n);
    // Blocks the caller for at least al_milliseconds of the runtime's processor clock.
    void of_delay(const Nullable<std::int32_t>& al_milliseconds);
    // true: announce this instance (true when another had announced itself); false or NULL:
    // withdraw the announcement (true when one was withdrawn).
    bool of_appruning(const Nullable<bool>& run_or_stop);
    // Stores the computer name in gvar.gs_computer.
    void of_getcomputername();
    // At most ai_len bytes of as_string, never half of a double-byte character.
    Text of_intercept_string(const Text& as_string, const Nullable<std::int16_t>& ai_len);

    // Receipt printing and cash drawer
    // Receipt text goes to the printer model and port of gvar as they stand at the call: bytes
    // to the COM or LPT port one per write (port output), or rows of the driver line buffer
    // when the model is the Windows-driver one. A port that cannot be opened is not written
    // to. The printing routines show no message; their result is false only when output was
    // due and did not get through (a port that failed to open or a write that fell short, a
    // row the line buffer refused, a driver job the scheduler refused), so a caller can tell.
    bool of_print(const Text& outputstr);
    bool of_print(const std::vector<Text>& outputstr);  // each line followed by a line feed
    // The text wrapped in the Chinese-mode commands for the models that need them.
    Text of_change_printstr(const Text& as_source);
    // Padded with blanks to xlen bytes: alignment 3 right, 2 centred, any other left; never cut.
    Text of_xlen_str(const Text& oldstr, const Nullable<std::int16_t>& xlen, const Nullable<std::int16_t>& alignment);
    // Prints the driver line buffer as one job on the current printer, then empties it.
    bool of_print_win();
    bool of_print_header();
    // Kept for hosts; prints nothing.
    void of_print_header(const Text& as_cashierno, const Text& as_flowno, const Nullable<DateTime>& adt_operdate,
                         const Text& as_branchno);
    bool of_print_footer(const Nullable<bool>& footer_flag);
    // Serial-port set-up (or a drawer library's initialisation when `port` names a drawer):
    // the upper-cased name when the device is ready, "NONE" when it is not.
    Text of_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                      std::int16_t stopbits);
    Text pos_f_init_port(const Text& port, std::int16_t baudrate, std::int16_t bytesize, std::int16_t parity,
                         std::int16_t stopbits);
    // Cash drawer of gvar.gs_drawer, and the count of openings per cashier and day.
    void of_open_drawer();
    void of_add_opendrawer_number();
    void of_open_drawer_last();

private:
    Globals& g_;
};

}  // namespace tollmere
