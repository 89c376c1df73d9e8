-- Tables of the restaurant database that the bill-printing library reads, in the embedded
-- database's (SQLite) dialect. Text is stored as UTF-8. Parameter and variable keys are not
-- unique on purpose: the library updates every row that carries a key. Key text columns are
-- COLLATE RTRIM (SQLite's own), so "=" ignores trailing blanks as the restaurant's server does
-- ('A1 ' = 'A1'); every key column a later table adds (table, bill, terminal, operator numbers)
-- takes it too.

-- Business options of the installation, one named text value per row.
CREATE TABLE IF NOT EXISTS mesk_sys_parameter (
    vch_parameter varchar(40)  COLLATE RTRIM NOT NULL,
    vch_value     varchar(255),
    vch_explain   varchar(255)
);

-- Installation facts such as the database's role (Is_Distributed: 1 head office,
-- 3 distribution centre, anything else a branch).
CREATE TABLE IF NOT EXISTS t_sys_system (
    sys_var_id    varchar(40)  COLLATE RTRIM NOT NULL,
    sys_var_name  varchar(100),
    sys_var_value varchar(255)
);

-- The company record of this database: its branch code.
CREATE TABLE IF NOT EXISTS mesk_sys_company (
    ch_branchno   char(4)      COLLATE RTRIM
);

-- The restaurant's bill tables. Amounts are REAL so that a quotient of two amounts is never cut
-- to a whole number; dates are text "yyyy-mm-dd hh:mm:ss" as getdate() writes them.
-- SQLite keeps any text in a numeric column that it cannot read as a number, and its
-- arithmetic then takes the digits in front ('28x' as 28, 'abc' as 0): every numeric column
-- refuses such a text (the typeof check), as the server's typed columns do. NULL stays allowed.
-- A date column likewise holds NULL or a date text the library reads back ("yyyy-mm-dd", then
-- "hh:mm", ":ss" and ".fff" as far as given), never a text datediff() would have to refuse.

-- Which bill printer each ordering terminal uses: print method (1 port, 2 printer driver),
-- the driver's printer, or the port and receipt-printer model.
CREATE TABLE IF NOT EXISTS mesk_sys_plane (
    int_id        INTEGER PRIMARY KEY,
    group_no      varchar(10) COLLATE RTRIM,
    plane         varchar(10)  COLLATE RTRIM NOT NULL UNIQUE,
    foreman       char(1)      DEFAULT 'N',
    vch_print     varchar(128),
    vch_cdtflag   varchar(1),
    vch_com       varchar(10),
    vch_com_print varchar(40)
);

CREATE TABLE IF NOT EXISTS mesk_bt_dish_series (
    ch_seriesno    varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_seriesname varchar(40)
);

CREATE TABLE IF NOT EXISTS mesk_bt_dish_unit (
    ch_unitno   varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_unitname varchar(20)
);

-- A dish type whose ch_giftflag is 'Y' earns num_giftamount of vouchers per num_giftunit spent.
CREATE TABLE IF NOT EXISTS mesk_bt_dish_type (
    ch_typeno      varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_typename   varchar(40),
    ch_giftflag    char(1)      DEFAULT 'N',
    num_giftamount REAL         DEFAULT 0 CHECK (typeof(num_giftamount) IN ('integer', 'real', 'null')),
    num_giftunit   REAL         DEFAULT 1 CHECK (num_giftunit > 0) CHECK (typeof(num_giftunit) IN ('integer', 'real', 'null'))
);

CREATE TABLE IF NOT EXISTS mesk_bt_dish (
    ch_dishno      varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_dishname   varchar(60),
    vch_english    varchar(60),
    ch_seriesno    varchar(10) COLLATE RTRIM,
    ch_unitno      varchar(10) COLLATE RTRIM,
    ch_typeno      varchar(10) COLLATE RTRIM,
    ch_serviceflag char(1)      DEFAULT 'N',
    ch_lowflag     char(1)      DEFAULT 'Y'
);

-- Service rule (ch_service_mode 1 time blocks, 2 rate on consumption, 3 fixed, 4 rate on
-- service dishes) and minimum charge (ch_low_mode 1 per table, else per person).
CREATE TABLE IF NOT EXISTS mesk_bt_table_type (
    ch_typeno        varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_typename     varchar(40),
    ch_service_mode  varchar(1),
    int_begin_time   INTEGER      DEFAULT 0 CHECK (typeof(int_begin_time) IN ('integer', 'real', 'null')),
    int_start_minute INTEGER      DEFAULT 0 CHECK (typeof(int_start_minute) IN ('integer', 'real', 'null')),
    num_start_amount REAL         DEFAULT 0 CHECK (typeof(num_start_amount) IN ('integer', 'real', 'null')),
    int_unit_minute  INTEGER      DEFAULT 0 CHECK (typeof(int_unit_minute) IN ('integer', 'real', 'null')),
    num_unit_amount  REAL         DEFAULT 0 CHECK (typeof(num_unit_amount) IN ('integer', 'real', 'null')),
    int_over         INTEGER      DEFAULT 0 CHECK (typeof(int_over) IN ('integer', 'real', 'null')),
    ch_serviceflag   char(1)      DEFAULT 'N',
    int_rate         INTEGER      DEFAULT 0 CHECK (typeof(int_rate) IN ('integer', 'real', 'null')),
    num_ration       REAL         DEFAULT 0 CHECK (typeof(num_ration) IN ('integer', 'real', 'null')),
    num_max_service  REAL         DEFAULT 0 CHECK (typeof(num_max_service) IN ('integer', 'real', 'null')),
    ch_low_mode      varchar(1),
    num_lowcost      REAL         DEFAULT 0 CHECK (typeof(num_lowcost) IN ('integer', 'real', 'null'))
);

-- The restaurant's tables; ch_billno is the bill a table carries, ch_state 'P' waits for
-- settlement after its pre-bill.
CREATE TABLE IF NOT EXISTS mesk_bt_table (
    ch_tableno    varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_tablename varchar(40),
    ch_typeno     varchar(10) COLLATE RTRIM,
    ch_billno     varchar(20) COLLATE RTRIM,
    ch_state      char(1)      DEFAULT '0',
    ch_kind       char(1),
    dt_opertime   datetime CHECK (dt_opertime IS NULL OR (dt_opertime GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND dt_opertime NOT GLOB '*[^0-9 :.T-]*' AND date(dt_opertime, '+0 days') = substr(dt_opertime, 1, 10) AND datetime(dt_opertime) IS NOT NULL))
);

CREATE TABLE IF NOT EXISTS mesk_bt_class (
    ch_classno    varchar(10) COLLATE RTRIM  PRIMARY KEY,
    vch_classname varchar(40)
);

CREATE TABLE IF NOT EXISTS mesk_bt_paymode (
    ch_paymodeno varchar(2) COLLATE RTRIM   PRIMARY KEY,
    vch_paymode  varchar(40)
);

-- A bill and its deposit.
CREATE TABLE IF NOT EXISTS mesk_u_master (
    ch_billno   varchar(20) COLLATE RTRIM  PRIMARY KEY,
    num_deposit REAL         DEFAULT 0 CHECK (typeof(num_deposit) IN ('integer', 'real', 'null'))
);

-- The tables a bill is open on (ch_state '1'), with their pre-print count.
CREATE TABLE IF NOT EXISTS mesk_u_table (
    ch_billno   varchar(20) COLLATE RTRIM  NOT NULL,
    ch_tableno  varchar(10) COLLATE RTRIM  NOT NULL,
    ch_state    char(1)      DEFAULT '1',
    ch_payno    varchar(20) COLLATE RTRIM,
    dt_operdate datetime CHECK (dt_operdate IS NULL OR (dt_operdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND dt_operdate NOT GLOB '*[^0-9 :.T-]*' AND date(dt_operdate, '+0 days') = substr(dt_operdate, 1, 10) AND datetime(dt_operdate) IS NOT NULL)),
    int_person  INTEGER CHECK (typeof(int_person) IN ('integer', 'real', 'null')),
    vch_waiter  varchar(20),
    vch_memo    varchar(255),
    int_print   INTEGER      NOT NULL DEFAULT 0 CHECK (typeof(int_print) IN ('integer', 'real', 'null')),
    num_deposit REAL         DEFAULT 0 CHECK (typeof(num_deposit) IN ('integer', 'real', 'null')),
    PRIMARY KEY (ch_billno, ch_tableno)
);

-- Order lines; ch_payno is NULL until the line is settled.
CREATE TABLE IF NOT EXISTS mesk_u_orderdish (
    int_flowID     INTEGER PRIMARY KEY,
    ch_billno      varchar(20) COLLATE RTRIM  NOT NULL,
    ch_tableno     varchar(10) COLLATE RTRIM,
    int_id         INTEGER CHECK (typeof(int_id) IN ('integer', 'real', 'null')),
    ch_dishno      varchar(10) COLLATE RTRIM,
    vch_spec       varchar(60),
    num_num        REAL         DEFAULT 0 CHECK (typeof(num_num) IN ('integer', 'real', 'null')),
    num_back       REAL         DEFAULT 0 CHECK (typeof(num_back) IN ('integer', 'real', 'null')),
    num_price      REAL         DEFAULT 0 CHECK (typeof(num_price) IN ('integer', 'real', 'null')),
    num_price_org  REAL         DEFAULT 0 CHECK (typeof(num_price_org) IN ('integer', 'real', 'null')),
    num_price_add  REAL         DEFAULT 0 CHECK (typeof(num_price_add) IN ('integer', 'real', 'null')),
    int_discount   INTEGER      DEFAULT 100 CHECK (typeof(int_discount) IN ('integer', 'real', 'null')),
    vch_memberno   varchar(20) COLLATE RTRIM,
    vch_print_memo varchar(100),
    ch_consult     char(1),
    ch_suitflag    char(1)      DEFAULT 'N',
    ch_suitno      varchar(10) COLLATE RTRIM,
    ch_specialflag char(1)      DEFAULT 'N',
    ch_faviurable  char(1),
    ch_presentflag char(1)      DEFAULT 'N',
    ch_hungflag    char(1),
    vch_operID     varchar(10) COLLATE RTRIM,
    dt_operdate    datetime CHECK (dt_operdate IS NULL OR (dt_operdate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND dt_operdate NOT GLOB '*[^0-9 :.T-]*' AND date(dt_operdate, '+0 days') = substr(dt_operdate, 1, 10) AND datetime(dt_operdate) IS NOT NULL)),
    vch_computer   varchar(40) COLLATE RTRIM,
    ch_payno       varchar(20) COLLATE RTRIM,
    ch_togono      varchar(20) COLLATE RTRIM,
    wirless_no     varchar(10) COLLATE RTRIM,
    ch_saveflag    char(1)
);
CREATE INDEX IF NOT EXISTS mesk_u_orderdish_bill ON mesk_u_orderdish (ch_billno, ch_tableno);
CREATE INDEX IF NOT EXISTS mesk_u_orderdish_pay ON mesk_u_orderdish (ch_payno);

-- Payments taken before settlement ('YY' waived, any other mode paid).
CREATE TABLE IF NOT EXISTS mesk_u_checkout_temp (
    ch_billno      varchar(20) COLLATE RTRIM  NOT NULL,
    ch_tableno     varchar(10) COLLATE RTRIM,
    ch_paymodeno   varchar(2) COLLATE RTRIM,
    num_realamount REAL         DEFAULT 0 CHECK (typeof(num_realamount) IN ('integer', 'real', 'null'))
);

-- The payment lines of a settled bill.
CREATE TABLE IF NOT EXISTS mesk_u_checkout_detail (
    int_flowID      INTEGER PRIMARY KEY,
    ch_payno        varchar(20) COLLATE RTRIM  NOT NULL,
    ch_paymodeno    varchar(2) COLLATE RTRIM,
    num_rate        REAL CHECK (typeof(num_rate) IN ('integer', 'real', 'null')),
    num_payamount   REAL CHECK (typeof(num_payamount) IN ('integer', 'real', 'null')),
    num_change      REAL CHECK (typeof(num_change) IN ('integer', 'real', 'null')),
    num_change_rmb  REAL CHECK (typeof(num_change_rmb) IN ('integer', 'real', 'null')),
    num_amount_diff REAL CHECK (typeof(num_amount_diff) IN ('integer', 'real', 'null')),
    num_realamount  REAL CHECK (typeof(num_realamount) IN ('integer', 'real', 'null')),
    num_face        REAL CHECK (typeof(num_face) IN ('integer', 'real', 'null')),
    vch_voucherno   varchar(40) COLLATE RTRIM,
    num_card_remain REAL CHECK (typeof(num_card_remain) IN ('integer', 'real', 'null')),
    num_card_point  REAL CHECK (typeof(num_card_point) IN ('integer', 'real', 'null')),
    num_point       REAL CHECK (typeof(num_point) IN ('integer', 'real', 'null')),
    ch_hqflag       char(1)
);

-- Members of this branch and of the head office, with their current balances.
CREATE TABLE IF NOT EXISTS t_m_member (
    vch_memberno varchar(20) COLLATE RTRIM  PRIMARY KEY,
    vch_member   varchar(40)
);
CREATE TABLE IF NOT EXISTS t_m_curamount (
    vch_memberno varchar(20) COLLATE RTRIM  PRIMARY KEY,
    num_amount   REAL CHECK (typeof(num_amount) IN ('integer', 'real', 'null')),
    num_point    REAL CHECK (typeof(num_point) IN ('integer', 'real', 'null'))
);
CREATE TABLE IF NOT EXISTS t_mhq_member (
    vch_memberno varchar(20) COLLATE RTRIM  PRIMARY KEY,
    vch_member   varchar(40)
);
CREATE TABLE IF NOT EXISTS t_mhq_curamount (
    vch_memberno varchar(20) COLLATE RTRIM  PRIMARY KEY,
    num_amount   REAL CHECK (typeof(num_amount) IN ('integer', 'real', 'null')),
    num_point    REAL CHECK (typeof(num_point) IN ('integer', 'real', 'null'))
);
