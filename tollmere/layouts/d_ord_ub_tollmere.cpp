#include "tollmere/layouts/d_ord_ub_tollmere.h"

namespace tollmere {

Layout d_ord_ub_tollmere() {
    Layout layout;
    layout.name = kBillSlipLayout;
    layout.columns = {
        Column{"memo", ColumnType::Text, 255},
        Column{"fsize", ColumnType::Long, 10},
        Column{"flag", ColumnType::Long, 10},
    };
    layout.objects = {
        LayoutObject{"bitmap", "p_1", {{"band", "header"}}},
        LayoutObject{"column", "memo", {{"band", "detail"}}},
        LayoutObject{"line", "l_1", {{"band", "detail"}}},
        LayoutObject{"line", "l_2", {{"band", "detail"}}},
    };
    // As designed: the logo picture p_1 in a closed header band, the text 1097 wide in 宋体
    // (GB2312 character set) at 9 points unless the row gives its own size (a negative font
    // height counts points), l_1 above the text for flag 1 and 2, l_2 below it for 2 and 3,
    // rules drawn 5 wide. A value "default<tab>expression" is worked out for each row.
    layout.attributes = {
        {"datawindow.header.height", "0"},
        {"p_1.x", "375"},
        {"p_1.y", "28"},
        {"p_1.width", "334"},
        {"p_1.height", "252"},
        {"p_1.filename", ""},
        {"datawindow.detail.height", "72"},
        {"memo.x", "0"},
        {"memo.y", "8"},
        {"memo.height", "56"},
        {"memo.width", "1097"},
        {"memo.font.face", "宋体"},
        {"memo.font.charset", "134"},
        {"memo.font.weight", "400"},
        {"memo.font.height", "-9\tif(isnull(fsize), -9, 0 - fsize)"},
        {"l_1.x1", "0"},
        {"l_1.y1", "0"},
        {"l_1.x2", "1097"},
        {"l_1.y2", "0"},
        {"l_1.visible", "0\tif(flag = 1 or flag = 2, 1, 0)"},
        {"l_2.x1", "0"},
        {"l_2.y1", "68"},
        {"l_2.x2", "1097"},
        {"l_2.y2", "68"},
        {"l_2.visible", "0\tif(flag = 2 or flag = 3, 1, 0)"},
        {"l_1.pen.width", "5"},
        {"l_2.pen.width", "5"},
        {"fsize.visible", "0"},
        {"flag.visible", "0"},
    };
    return layout;
}

}  // namespace tollmere
