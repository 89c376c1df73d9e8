// Moved to <tollmere/frame/customer_display.h>; this path stays so that a host written against version 1.0.0
// still builds. New code includes the new path.
#pragma once

#include "tollmere/frame/customer_display.h"
