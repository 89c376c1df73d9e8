#include "tollmere/frame/n_global.h"

namespace tollmere {

// Defined here, not in the header, so a host compiled with any character set gets the
// library's GBK bytes.
const char* const kApplicationTitle = "餐饮前台收银系统";

}  // namespace tollmere
