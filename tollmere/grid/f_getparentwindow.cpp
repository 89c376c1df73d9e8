/*
 * Climbs the parent chain, starting at the object's parent, and returns the first ancestor whose
 * runtime type is Window; otherwise it returns nullptr.
 */
#include "tollmere/grid/f_getparentwindow.h"

namespace tollmere {

Window* f_getparentwindow(const ObjectRef& a_control) {
    RuntimeObject* object = a_control.get();
    if (!object) return nullptr;
    for (RuntimeObject* current = object->get_parent(); current; current = current->get_parent())
        if (current->type_of() == ObjectType::Window) return dynamic_cast<Window*>(current);
    return nullptr;
}

}  // namespace tollmere
