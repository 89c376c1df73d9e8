// The application globals of one running library: the message object, the transaction sqlca,
// the staging area sqlsa, the settings gvar, the utility object gfunc, the binding object
// gefunc and the plain globals gs_chain, gb_hq and gs_appparm, with the runtime state they
// run on. Every object of
// the library reaches them through the context it was created with; there is no process-wide
// instance, so many contexts can live side by side. A host application makes one, connects
// sqlca, creates the three objects, sets gvar->initfile and calls gfunc->of_default_global_var.
#pragma once

#include <memory>
#include <string>

#include "tollmere/base/message_object.h"
#include "tollmere/base/nullable.h"
#include "tollmere/database/staging_area.h"
#include "tollmere/database/transaction.h"
#include "tollmere/runtime/runtime.h"

namespace tollmere {

class n_global;
class n_func;
class nvo_external_func;

class Globals {
    // First, so that sqlca below can take the runtime's clock.
    std::unique_ptr<Runtime> own_runtime_;
    Runtime* runtime_;

public:
    // With a runtime of its own (the real clock, message boxes to stderr).
    Globals();
    // On a borrowed runtime, which must outlive the context.
    explicit Globals(Runtime& runtime);
    ~Globals();
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    Runtime& runtime() { return *runtime_; }
    const Runtime& runtime() const { return *runtime_; }

    // Standard globals, made with the context. A host with a message object of its own may
    // put it in place of this one, or none.
    std::unique_ptr<MessageObject> message = std::make_unique<MessageObject>();
    Transaction sqlca;
    DynamicStagingArea sqlsa;

    // Objects the application (or the host) creates and destroys; they hold no object until
    // then. Reaching one that holds none through var(), func() or efunc() is the runtime's
    // null-object error (NullObjectFailure).
    std::unique_ptr<n_global> gvar;
    std::unique_ptr<n_func> gfunc;
    std::unique_ptr<nvo_external_func> gefunc;

    Text gs_chain = Text(std::string("0"));  // the running system's role
    Nullable<bool> gb_hq = false;             // head-office system
    std::string gs_appparm;                   // the start parameter, read by w_tollmere

    n_global& var() const;
    n_func& func() const;
    nvo_external_func& efunc() const;

    // Creates gvar, gfunc and gefunc (in that order) at their declared values.
    void create_gvar();
    void create_gfunc();
    void create_gefunc();
};

}  // namespace tollmere
