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
    // As designed: the logo picture p_1 in a closed header band, the text 1097 wide in 宋体
    // (GB2312 character set) at 9 points unless the row gives its own size (a negative font
    // height counts points), l_1 above the text for flag 1 and 2, l_2 below it for 2 and 3,
    // rules drawn 5 wide. A value "default<tab>expression" is worked out for each row.
    layout.attributes = {{"datawindow.header.height", "0"}, {"datawindow.detail.height", "72"}};
    layout.objects = {
        {"bitmap", "p_1",
         {{"band", "header"}, {"x", "375"}, {"y", "28"}, {"width", "334"}, {"height", "252"}, {"filename", ""}}},
        {"column", "memo",
         {{"band", "detail"}, {"x", "0"}, {"y", "8"}, {"height", "56"}, {"width", "1097"}, {"font.face", "宋体"},
          {"font.charset", "134"}, {"font.weight", "400"}, {"font.height", "-9\tif(isnull(fsize), -9, 0 - fsize)"}}},
        {"line", "l_1",
         {{"band", "detail"}, {"x1", "0"}, {"y1", "0"}, {"x2", "1097"}, {"y2", "0"}, {"pen.width", "5"},
          {"visible", "0\tif(flag = 1 or flag = 2, 1, 0)"}}},
        {"line", "l_2",
         {{"band", "detail"}, {"x1", "0"}, {"y1", "68"}, {"x2", "1097"}, {"y2", "68"}, {"pen.width", "5"},
          {"visible", "0\tif(flag = 2 or flag = 3, 1, 0)"}}},
        {"column", "fsize", {{"band", "detail"}, {"visible", "0"}}},
        {"column", "flag", {{"band", "detail"}, {"visible", "0"}}},
    };
    return layout;
}

}  // namespace tollmere
