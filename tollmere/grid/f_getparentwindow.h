// f_getparentwindow: the nearest window above an object, climbing through its containers (tab
// pages, user objects and the like). The object itself is never the answer, even a window;
// an empty or dead reference, or a chain without a window, gives no window (nullptr).
#pragma once

#include "tollmere/base/runtime_object.h"

namespace tollmere {

Window* f_getparentwindow(const ObjectRef& a_control);

}  // namespace tollmere
