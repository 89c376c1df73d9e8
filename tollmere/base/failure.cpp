#include "tollmere/base/failure.h"

namespace tollmere {

// Out of line, so its text keeps the library's GBK bytes whatever a host compiles with.
AmountOutOfRange::AmountOutOfRange() : RoutineFailure("金额超出可计算的范围!") {}

}  // namespace tollmere
