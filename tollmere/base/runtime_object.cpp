/*
 * Liveness rests on a shared cell holding the object's pointer. Each ObjectRef copies the cell,
 * and the destructor or destroy_object sets it to null, so references read as dead without owning
 * the object.
 */
#include "tollmere/base/runtime_object.h"

#include "tollmere/base/text.h"

namespace tollmere {

ObjectRef::ObjectRef(const RuntimeObject* object) {
    if (object) cell_ = object->cell_;
}

RuntimeObject::~RuntimeObject() { *cell_ = nullptr; }

int RuntimeObject::set_parent(RuntimeObject* parent) {
    if (parent && !parent->is_valid()) return -1;
    // Walking up from the new parent meets this object when the change would close a loop, and
    // then -1 is returned before anything changes.
    for (RuntimeObject* p = parent; p; p = p->get_parent())
        if (p == this) return -1;
    parent_ = ObjectRef(parent);
    if (parent) parent->children_.emplace_back(this);
    return 1;
}

void RuntimeObject::open() {
    if (!is_valid()) return;
    raise_create();
    raise_constructor();
    // The walk runs over a copy so that set_parent calls during it cannot disturb it. A child
    // moved to another parent stays listed here, so the parent check skips it.
    for (const ObjectRef& child : std::vector<ObjectRef>(children_))
        if (RuntimeObject* c = child.get(); c && c->get_parent() == this) c->open();
}

void RuntimeObject::destroy_object() {
    if (!is_valid()) return;
    for (const ObjectRef& child : std::vector<ObjectRef>(children_))
        if (RuntimeObject* c = child.get(); c && c->get_parent() == this) c->destroy_object();
    raise_destroy();
    *cell_ = nullptr;
}

int RuntimeObject::trigger_event(const std::string& name, const std::vector<Value>& args) {
    if (!is_valid()) return -1;
    // Names are lower-cased first, so overrides compare against lower-case names such as "key".
    return dispatch_event(lower(name), args).is_null() ? -1 : 1;
}

Nullable<long> RuntimeObject::dispatch_event(const std::string&, const std::vector<Value>&) { return {}; }

Nullable<long> Window::key(long, unsigned long) { return {}; }

Nullable<long> Window::dispatch_event(const std::string& name, const std::vector<Value>& args) {
    if (name == "key") {
        // A missing or non-numeric argument counts as 0.
        auto arg = [&](std::size_t i) { return i < args.size() ? args[i].as_long().value_or(0) : 0; };
        return key(long(arg(0)), static_cast<unsigned long>(arg(1)));
    }
    return RuntimeObject::dispatch_event(name, args);
}

}  // namespace tollmere
