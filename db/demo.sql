-- A demo restaurant: a branch database with its business options.
INSERT INTO mesk_sys_company (ch_branchno) VALUES ('0101');

INSERT INTO t_sys_system (sys_var_id, sys_var_name, sys_var_value)
VALUES ('Is_Distributed', '数据库角色', '0');

INSERT INTO mesk_sys_parameter (vch_parameter, vch_value, vch_explain) VALUES
    ('sys_business_mode',   '1', '营业模式'),
    ('sys_business_type',   '1', '营业类型'),
    ('sys_store_manage',    '1', '启用库存管理'),
    ('sys_store_salesunit', '0', '启用销售单位');

-- The bill slips: the demo restaurant's title, and dish lines not grouped by series.
INSERT INTO mesk_sys_parameter (vch_parameter, vch_value, vch_explain) VALUES
    ('bp_title', '演示餐厅', '账单标题'),
    ('bp_group', '0', '账单菜品按系列分组');

-- Ordering terminals: 1 on the receipt printer at COM1, 2 on a printer of the print scheduler,
-- 3 on the receipt printer at COM2.
INSERT INTO mesk_sys_plane (group_no, plane, foreman, vch_print, vch_cdtflag, vch_com, vch_com_print) VALUES
    ('1', '1', 'Y', NULL,   '1', 'COM1', 'Epson TM-U220'),
    ('1', '2', 'N', '前台', '2', 'NONE', NULL),
    ('2', '3', 'N', NULL,   '1', 'COM2', 'Epson TM-88III');

INSERT INTO mesk_bt_class (ch_classno, vch_classname) VALUES ('01', '午市'), ('02', '晚市');

INSERT INTO mesk_bt_paymode (ch_paymodeno, vch_paymode) VALUES
    ('01', '会员挂账'), ('02', '充值卡'), ('03', '现金'), ('04', '银行卡'), ('05', '代金券'), ('YY', '免单');

INSERT INTO mesk_bt_dish_series (ch_seriesno, vch_seriesname) VALUES
    ('10', '热菜'), ('20', '凉菜'), ('30', '酒水'), ('40', '主食'), ('50', '汤羹');

INSERT INTO mesk_bt_dish_unit (ch_unitno, vch_unitname) VALUES ('1', '份'), ('2', '瓶'), ('3', '碗');

-- Only the hot dishes earn gift vouchers: 1 for every 10 spent.
INSERT INTO mesk_bt_dish_type (ch_typeno, vch_typename, ch_giftflag, num_giftamount, num_giftunit) VALUES
    ('1', '热菜类', 'Y', 1, 10),
    ('2', '其他', 'N', 0, 1);

INSERT INTO mesk_bt_dish (ch_dishno, vch_dishname, vch_english, ch_seriesno, ch_unitno, ch_typeno, ch_serviceflag, ch_lowflag) VALUES
    ('1001', '宫保鸡丁', 'Kung Pao Chicken', '10', '1', '1', 'Y', 'Y'),
    ('1002', '鱼香肉丝', 'Yu-Shiang Pork',   '10', '1', '1', 'Y', 'Y'),
    ('2001', '拍黄瓜',   'Smashed Cucumber', '20', '1', '2', 'Y', 'Y'),
    ('3001', '青岛啤酒', 'Tsingtao Beer',    '30', '2', '2', 'N', 'Y'),
    ('3002', '水果拼盘', 'Fruit Platter',    '30', '1', '2', 'N', 'Y'),
    ('4001', '米饭',     'Rice',             '40', '3', '2', 'N', 'Y'),
    ('5001', '酸辣汤',   'Hot and Sour Soup','50', '3', '2', 'Y', 'Y');

-- Table types, one per service rule: a rate on consumption with a minimum per table, time
-- blocks, a fixed amount, a rate on the service dishes, and none with a minimum per person.
INSERT INTO mesk_bt_table_type (ch_typeno, vch_typename, ch_service_mode, int_begin_time, int_start_minute,
    num_start_amount, int_unit_minute, num_unit_amount, int_over, ch_serviceflag, int_rate, num_ration,
    num_max_service, ch_low_mode, num_lowcost) VALUES
    ('1', '大厅', '2', 0, 0,  0, 0,  0, 0, 'Y', 10, 0,  50, '1', 100),
    ('2', '包间', '1', 0, 60, 20, 30, 10, 5, 'N', 0,  0,  0,  '1', 0),
    ('3', '卡座', '3', 0, 0,  0, 0,  0, 0, 'N', 0,  15, 10, '2', 30),
    ('4', '雅座', '4', 0, 0,  0, 0,  0, 0, 'N', 15, 0,  0,  '1', 0),
    ('5', '外卖', '0', 0, 0,  0, 0,  0, 0, 'N', 0,  0,  0,  '2', 0);

-- B001 on A01 alone; B002 over two tables (A02, A03); B003 on V01; B004 settled as P001.
INSERT INTO mesk_bt_table (ch_tableno, vch_tablename, ch_typeno, ch_billno, ch_state, ch_kind) VALUES
    ('A01', '大厅一号', '1', 'B001', '1', '1'),
    ('A02', '包间二号', '2', 'B002', '1', '1'),
    ('A03', '卡座三号', '3', 'B002', '1', '1'),
    ('V01', '雅座一号', '4', 'B003', '1', '1'),
    ('V02', '雅座二号', '4', NULL,   '0', NULL),
    ('T01', '外卖台',   '5', 'B004', 'Y', '1');

INSERT INTO mesk_u_master (ch_billno, num_deposit) VALUES ('B001', 20), ('B002', 50), ('B003', 0), ('B004', 0);

INSERT INTO mesk_u_table (ch_billno, ch_tableno, ch_state, ch_payno, dt_operdate, int_person, vch_waiter, vch_memo, int_print, num_deposit) VALUES
    ('B001', 'A01', '1', NULL,   '2026-12-14 11:30:00', 4, '小王', '靠窗',     0, 0),
    ('B002', 'A02', '1', NULL,   '2026-12-14 11:00:00', 6, '小李', NULL,       0, 30),
    ('B002', 'A03', '1', NULL,   '2026-12-14 11:15:00', NULL, NULL, '生日宴', 0, 10),
    ('B003', 'V01', '1', NULL,   '2026-12-14 12:00:00', 2, '小张', NULL,       0, 0),
    ('B004', 'T01', '3', 'P001', '2026-12-14 10:00:00', 1, NULL,  NULL,        0, 0);

-- Order lines in flow order. On A01: a gift dish, a discount, a return, a present, a free
-- dish and a dish returned in full.
INSERT INTO mesk_u_orderdish (ch_billno, ch_tableno, ch_dishno, vch_spec, num_num, num_back, num_price, num_price_org, num_price_add, int_discount, vch_print_memo, ch_specialflag, ch_presentflag, ch_payno, vch_operID, dt_operdate) VALUES
    ('B001', 'A01', '1001', NULL,   1, 0, 28, 28, 0, 100, NULL,     'N', 'N', NULL, '001', '2026-12-14 11:31:00'),
    ('B001', 'A01', '2001', NULL,   2, 0, 12, 12, 0, 90,  NULL,     'N', 'N', NULL, '001', '2026-12-14 11:31:00'),
    ('B001', 'A01', '3001', NULL,   3, 1, 10, 10, 0, 100, NULL,     'N', 'N', NULL, '001', '2026-12-14 11:32:00'),
    ('B001', 'A01', '3002', NULL,   1, 0, 30, 30, 0, 100, NULL,     'N', 'Y', NULL, '001', '2026-12-14 11:40:00'),
    ('B001', 'A01', '4001', NULL,   2, 0, 0,  0,  0, 100, NULL,     'N', 'N', NULL, '001', '2026-12-14 11:41:00'),
    ('B001', 'A01', '5001', NULL,   1, 1, 15, 15, 0, 100, NULL,     'N', 'N', NULL, '001', '2026-12-14 11:42:00'),
    ('B002', 'A02', '1002', '微辣', 2, 0, 32, 32, 3, 100, '少放盐', 'N', 'N', NULL, '002', '2026-12-14 11:05:00'),
    ('B002', 'A02', '3001', NULL,   6, 0, 10, 12, 0, 100, NULL,     'Y', 'N', NULL, '002', '2026-12-14 11:06:00'),
    ('B002', 'A03', '2001', NULL,   1, 0, 12, 12, 0, 80,  '加醋',   'N', 'N', NULL, '002', '2026-12-14 11:20:00'),
    ('B002', 'A03', '1001', NULL,   1, 0, 28, 28, 0, 100, NULL,     'N', 'N', NULL, '002', '2026-12-14 11:21:00'),
    ('B003', 'V01', '1001', NULL,   2, 0, 28, 28, 0, 100, NULL,     'N', 'N', NULL, '003', '2026-12-14 12:05:00'),
    ('B003', 'V01', '3001', NULL,   4, 0, 10, 10, 0, 100, NULL,     'N', 'N', NULL, '003', '2026-12-14 12:06:00'),
    ('B003', 'V01', '5001', NULL,   1, 0, 15, 15, 0, 100, NULL,     'N', 'Y', NULL, '003', '2026-12-14 12:07:00'),
    ('B003', 'V01', '2001', NULL,   1, 0, 12, 12, 0, 100, NULL,     'N', 'N', 'P000', '003', '2026-12-14 12:08:00'),
    ('B004', 'T01', '1001', NULL,   1, 0, 28, 28, 0, 100, NULL,     'N', 'N', 'P001', '004', '2026-12-14 10:05:00'),
    ('B004', 'T01', '3001', NULL,   5, 0, 10, 10, 0, 100, NULL,     'N', 'N', 'P001', '004', '2026-12-14 10:06:00');

-- Payments taken before settlement on A01: 30 in cash and 20 waived.
INSERT INTO mesk_u_checkout_temp (ch_billno, ch_tableno, ch_paymodeno, num_realamount) VALUES
    ('B001', 'A01', '03', 30),
    ('B001', 'A01', 'YY', 20),
    ('B002', 'A02', '04', 100);

-- The settlement P001: cash with change, a member's account, a stored-value card of the head
-- office, a voucher, a deposit, a walk-out, and the two modes a slip never shows.
INSERT INTO mesk_u_checkout_detail (ch_payno, ch_paymodeno, num_rate, num_payamount, num_change, num_change_rmb, num_amount_diff, num_realamount, num_face, vch_voucherno, num_card_remain, num_card_point, num_point, ch_hqflag) VALUES
    ('P001', '03', 1, 100, 15, 0,   0, 85, 0,  NULL,     NULL, NULL, 0, 'N'),
    ('P001', '01', 1, 20,  0,  0,   0, 20, 0,  'M0001',  500,  120,  2, 'N'),
    ('P001', '02', 1, 10,  0,  0,   0, 10, 0,  'H0009',  80,   40,   1, 'Y'),
    ('P001', '05', 1, 50,  0,  0,   0, 50, 50, 'Q12345', NULL, NULL, 0, 'N'),
    ('P001', '03', 1, 20,  0,  0,   0, 20, 0,  NULL,     NULL, NULL, 0, 'E'),
    ('P001', 'ZZ', 1, 8,   0,  0,   0, 8,  0,  NULL,     NULL, NULL, 0, 'N'),
    ('P001', 'XX', 1, 3,   0,  0,   0, 3,  0,  NULL,     NULL, NULL, 0, 'N'),
    ('P001', 'YY', 1, 4,   0,  0,   0, 4,  0,  NULL,     NULL, NULL, 0, 'N');

INSERT INTO t_m_member (vch_memberno, vch_member) VALUES ('M0001', '张三');
INSERT INTO t_m_curamount (vch_memberno, num_amount, num_point) VALUES ('M0001', 480, 122);
INSERT INTO t_mhq_member (vch_memberno, vch_member) VALUES ('H0009', '李四');
INSERT INTO t_mhq_curamount (vch_memberno, num_amount, num_point) VALUES ('H0009', 70, 41);
