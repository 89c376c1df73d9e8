-- Tables of the restaurant database that the bill-printing library reads, in the embedded
-- database's (SQLite) dialect. Text is stored as UTF-8. Parameter and variable keys are not
-- unique on purpose: the library updates every row that carries a key.

-- Business options of the installation, one named text value per row.
CREATE TABLE IF NOT EXISTS mesk_sys_parameter (
    vch_parameter varchar(40)  NOT NULL,
    vch_value     varchar(255),
    vch_explain   varchar(255)
);

-- Installation facts such as the database's role (Is_Distributed: 1 head office,
-- 3 distribution centre, anything else a branch).
CREATE TABLE IF NOT EXISTS t_sys_system (
    sys_var_id    varchar(40)  NOT NULL,
    sys_var_name  varchar(100),
    sys_var_value varchar(255)
);

-- The company record of this database: its branch code.
CREATE TABLE IF NOT EXISTS mesk_sys_company (
    ch_branchno   char(4)
);
