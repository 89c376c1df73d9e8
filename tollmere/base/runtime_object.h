// The runtime's object model: objects with a type, a parent (window, tab, tab page, user
// object, control; a parent chain never loops), references that tell whether their object is
// still alive, destruction with the runtime's events, and events triggered by name, where a
// missing handler is no error. An event that sets no result of its own gives back the
// message object's return value, or 0 when the application has no message object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tollmere/base/message_object.h"
#include "tollmere/base/nullable.h"
#include "tollmere/base/value.h"

namespace tollmere {

enum class ObjectType { Window, Tab, TabPage, UserObject, DataWindow, NonVisualObject };

class RuntimeObject;

// A reference to an object: empty, live, or left behind by a destroyed object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const RuntimeObject* object);  // NOLINT: a plain pointer converts, as in the 4GL
    // The object while it is alive, nullptr otherwise.
    RuntimeObject* get() const { return cell_ ? *cell_ : nullptr; }
    bool is_valid() const { return get() != nullptr; }

private:
    std::shared_ptr<RuntimeObject*> cell_;
};

class RuntimeObject {
public:
    explicit RuntimeObject(ObjectType type) : type_(type), cell_(std::make_shared<RuntimeObject*>(this)) {}
    virtual ~RuntimeObject();
    RuntimeObject(const RuntimeObject&) = delete;
    RuntimeObject& operator=(const RuntimeObject&) = delete;

    ObjectType type_of() const { return type_; }
    bool is_valid() const { return *cell_ != nullptr; }

    // Places the object in (or on) a parent. -1, and nothing changes, when the parent is dead
    // or the chain of parents would come back to this object.
    int set_parent(RuntimeObject* parent);
    // The live parent, nullptr at the top of the chain or when the parent was destroyed.
    RuntimeObject* get_parent() const { return parent_.get(); }

    // Opening: the create and constructor events of this object and then of the objects placed
    // in it, in the order they were placed.
    void open();
    // Destruction: the destroy event of the objects placed in it, then its own; afterwards every
    // reference to them reads as dead. The C++ object stays with its owner.
    void destroy_object();

    // Runs the event of that name (ASCII case ignored) at once; 1 when the object handles it,
    // -1 when it has no such handler, which is not an error.
    int trigger_event(const std::string& name, const std::vector<Value>& args = {});

protected:
    friend class ObjectRef;
    // The handler of an event by lower-cased name; NULL when the object has none.
    virtual Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>& args);
    virtual void raise_create() {}
    virtual void raise_constructor() {}
    virtual void raise_destroy() {}

private:
    ObjectType type_;
    std::shared_ptr<RuntimeObject*> cell_;
    ObjectRef parent_;
    std::vector<ObjectRef> children_;
};

// A window: its key event takes the key code and the modifier flags; a window class without a
// key handler leaves it NULL.
class Window : public RuntimeObject {
public:
    Window() : RuntimeObject(ObjectType::Window) {}
    virtual Nullable<long> key(long key, unsigned long keyflags);

protected:
    Nullable<long> dispatch_event(const std::string& name, const std::vector<Value>& args) override;
};

// A container that is not a window: tab, tab page or user object.
class Container : public RuntimeObject {
public:
    explicit Container(ObjectType type) : RuntimeObject(type) {}
};

// The result of an event that sets none: the message object's return value, or 0 without one.
inline long default_event_result(const std::unique_ptr<MessageObject>& message) {
    return message ? message->returnvalue : 0;
}

}  // namespace tollmere
