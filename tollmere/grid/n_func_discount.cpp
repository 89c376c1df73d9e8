// n_func's discount columns, as hosts call them through gfunc: handed to the grid folder's
// discount columns of the same context.
#include "tollmere/frame/n_func.h"
#include "tollmere/grid/discount_columns.h"

namespace tollmere {

void n_func::of_output_discount(DataWindowControl* adw) { DiscountColumns(g_).of_output_discount(adw); }

void n_func::of_output_discount(DataWindowChild* adw) { DiscountColumns(g_).of_output_discount(adw); }

}  // namespace tollmere
