-- A demo restaurant: a branch database with its business options.
INSERT INTO mesk_sys_company (ch_branchno) VALUES ('0101');

INSERT INTO t_sys_system (sys_var_id, sys_var_name, sys_var_value)
VALUES ('Is_Distributed', '数据库角色', '0');

INSERT INTO mesk_sys_parameter (vch_parameter, vch_value, vch_explain) VALUES
    ('sys_business_mode',   '1', '营业模式'),
    ('sys_business_type',   '1', '营业类型'),
    ('sys_store_manage',    '1', '启用库存管理'),
    ('sys_store_salesunit', '0', '启用销售单位');
