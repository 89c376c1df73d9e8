// d_ord_ub_tollmere, the bill slip: rows supplied by the program, each a printed text (memo),
// its font size in points on the printer-driver route (fsize) and its rules (flag: 1 above,
// 2 above and below, 3 below). memo.width and the rules' right ends (l_1.x2, l_2.x2) are in
// layout units; the composer sets them to the printer's line width.
#pragma once

#include "tollmere/runtime/layout.h"

namespace tollmere {

inline constexpr const char* kBillSlipLayout = "d_ord_ub_tollmere";

Layout d_ord_ub_tollmere();

}  // namespace tollmere
