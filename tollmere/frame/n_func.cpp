/*
 * Builds n_func, handing one context to its CustomerDisplay base and g_.
 */
#include "tollmere/frame/n_func.h"

namespace tollmere {

n_func::n_func(Globals& globals) : CustomerDisplay(globals), g_(globals) {}

}  // namespace tollmere
