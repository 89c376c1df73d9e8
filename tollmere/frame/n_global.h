// n_global, the library's settings object (the global gvar): one record of named settings
// with their declared values. Start-up fills the paths and the computer name, the settings
// load fills most of the rest from the INI file and the database, and the bill and display
// code overwrite a few fields during the run. Fields are read and written by name.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "tollmere/base/environment.h"
#include "tollmere/base/nullable.h"
#include "tollmere/datawindow/datastore.h"
#include "tollmere/frame/settings_file.h"

namespace tollmere {

// The bill slip's print routes (gs_printflag): the receipt printer's port, or drawn through the
// printer driver. Any other value prints no slip.
inline constexpr const char* kPortRoute = "1";
inline constexpr const char* kDriverRoute = "0";

// The product's display name: the declared value of appname and apptitle.
extern const char* const kApplicationTitle;

// The installation's machine-wide registry key; its subkey SQLCA holds the connection profile.
inline constexpr const char* kRegistryPath = "HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0";

struct n_global {
    std::string gs_appname;
    std::string gs_apppath;
    std::string gs_opername;
    std::string gs_operid;
    std::string gs_bus_opername;
    std::string gs_bus_operid;
    std::string initfile;
    bool gb_largefont = false;
    std::string gs_datemask = "yyyy-mm-dd";
    bool remoteaccess = false;
    std::string gs_computer;
    std::string gs_classno;
    bool system_init = false;
    bool is_branch = false;
    bool is_distributed = false;
    std::string appname = kApplicationTitle;
    std::string regpath = kRegistryPath;
    std::string g_branch_no = "0000";
    std::string is_distributed_model;
    std::string apptitle = kApplicationTitle;
    std::string gs_version = "V4_081217";
    std::int16_t gi_productid = 4;
    Nullable<std::int16_t> gi_business_mode = std::int16_t(1);  // NULL when the parameter is NULL
    Nullable<std::int16_t> gi_business_type = std::int16_t(1);
    bool gb_store_manage = false;
    bool gb_store_salesunit = false;
    bool gb_screen_double = false;
    std::string gs_backcolor;
    std::string gs_backcolor_list;
    std::string gs_backcolor_hear;
    std::string gs_printertype;
    std::string gs_printer;
    std::unique_ptr<DataStore> gds_printfile;  // no object until the settings load
    // Why the job a host's receipt footer last sent from gds_printfile did not print, kept until
    // of_print_win answers for it too; NULL when it printed or has been answered for.
    Text gs_printfile_failure;
    bool gb_printfile_may_print = false;  // that job may print all the same
    std::string gs_footer;
    std::string gs_footinfo;
    std::string gs_cut;
    std::int16_t gi_prt_len = 0;
    std::string gs_title;
    std::string gs_prt_option;
    std::string gs_postype;
    std::string gs_hz;
    bool gb_studyflag = false;
    std::string gs_custdisp_type;
    std::string gs_custdisp;
    std::int32_t gl_cust_handle = 0;
    std::string gs_drawer_ord;
    std::int32_t gl_open_drawer = 0;
    std::string gs_drawer;
    std::string gs_opendrawerfile;
    std::string gs_cashierno;
    std::string gs_printflag;
    std::string gs_printmode;
    std::int16_t gi_emptyline = 0;
    std::string gs_header_large;
    std::string gs_detail_large;
    std::string gs_print_payno;
    std::string gs_print_operid;
    std::string gs_print_table;
    std::string gs_print_tableno;
    std::string gs_print_mans;
    std::string gs_print_waiter;
    std::string gs_print_address;
    std::string gs_print_link;
    std::string gs_print_time;
    std::string gs_print_itemaddup;
    std::string gs_print_backitem;
    std::string gs_print_rows;
    std::string gs_print_type;
    std::string gs_print_costamount;
    std::string gs_print_service;
    std::string gs_print_discount;
    std::string gs_print_amount_fact;
    std::string gs_print_present;
    std::string gs_print_lowcost;
    std::string gs_print_change;
    std::string gs_print_freeamount;
    std::string gs_print_receive;
    std::string gs_print_underwrite;
    std::string gs_print_companyname;
    std::string gs_service_alias;
    std::string gs_dish_unite;
    std::string gs_series_group;
    std::string gs_dish_english;
    std::string gs_dish_dis;
    std::string gs_sys_entermode;
    Text gs_branchno = Text(std::string());  // NULL when the company record's code is NULL
    bool gb_key_input = false;
    Environment sysenv;
    std::string gs_read_state;
    std::string gs_currency_member = "N";
    std::int16_t gi_hcomm = 0;
    // Keys of section "pos" whose value was out of bounds and already reported on stderr.
    std::set<std::string> warned_settings;
    // Last, behind every member a host built before it lays out: where start-up found the
    // settings file by its folder's real name (settings_file.h).
    SettingsFilePlace initfile_place;

    // Kinds of stock document, offered to the host.
    static constexpr const char* gs_stock_apply = "A";
    static constexpr const char* gs_stock_order = "S";
    static constexpr const char* gs_stock_enter = "E";
    static constexpr const char* gs_stock_return = "B";
    static constexpr const char* gs_stock_drawout = "D";
    static constexpr const char* gs_stock_drawret = "R";
    static constexpr const char* gs_stock_move = "F";
    static constexpr const char* gs_stock_waste = "W";
    static constexpr const char* gs_stock_useout = "U";
    static constexpr const char* gs_store_check = "P";
    static constexpr const char* gs_cost_change = "C";
    static constexpr const char* gs_sales_out = "S";
};

}  // namespace tollmere
