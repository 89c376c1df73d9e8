// pos_s_overlapped: the same five fields as retail_s_overlapped, which some display drivers
// keep as a local; nothing takes it, so it is that record under its other name. Offered to
// hosts; nothing in this library includes it.
#pragma once

#include "tollmere/layouts/retail_s_overlapped.h"

namespace tollmere {

using pos_s_overlapped = retail_s_overlapped;

}  // namespace tollmere
