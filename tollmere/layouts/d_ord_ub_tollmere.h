// d_ord_ub_tollmere, the bill slip: rows supplied by the program, each a printed text (memo),
// its font size in points on the printer-driver route (fsize) and its rules (flag: 1 above,
// 2 above and below, 3 below). memo.width and the rules' right ends (l_1.x2, l_2.x2) are in
// layout units; the composer sets them to the printer's line width.
#pragma once

#include "tollmere/datawindow/layout.h"

namespace tollmere {

inline constexpr const char* kBillSlipLayout = "d_ord_ub_tollmere";

// A row's rules (its flag).
inline constexpr long kRuleAbove = 1;
inline constexpr long kRuleAboveAndBelow = 2;
inline constexpr long kRuleBelow = 3;

// The header band's height, in layout units, on a slip that shows the logo (closed otherwise).
inline constexpr long kLogoHeaderHeight = 288;

// The font size, in points, of the title row (fsize); other rows leave it NULL for 9.
inline constexpr long kTitleFontSize = 18;

Layout d_ord_ub_tollmere();

}  // namespace tollmere
