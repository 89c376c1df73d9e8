/*
 * Builds a context on an owned or borrowed runtime whose clock sqlca takes. The accessors throw
 * NullObjectFailure while gvar, gfunc or gefunc is empty; gfunc and gefunc are built holding this
 * context.
 */
#include "tollmere/frame/globals.h"

#include "tollmere/base/failure.h"
#include "tollmere/frame/n_func.h"
#include "tollmere/frame/n_global.h"
#include "tollmere/frame/nvo_external_func.h"

namespace tollmere {

// Members initialize in declaration order, so own_runtime_ exists before runtime_ and sqlca read
// it.
Globals::Globals()
    : own_runtime_(std::make_unique<Runtime>()), runtime_(own_runtime_.get()), sqlca(runtime_->clock()) {}

Globals::Globals(Runtime& runtime) : runtime_(&runtime), sqlca(runtime.clock()) {}

// The objects go before the connection they may still use.
Globals::~Globals() {
    // Reverse of the create order.
    gefunc.reset();
    gfunc.reset();
    gvar.reset();
}

n_global& Globals::var() const {
    if (!gvar) throw NullObjectFailure("gvar");
    return *gvar;
}

n_func& Globals::func() const {
    if (!gfunc) throw NullObjectFailure("gfunc");
    return *gfunc;
}

nvo_external_func& Globals::efunc() const {
    if (!gefunc) throw NullObjectFailure("gefunc");
    return *gefunc;
}

void Globals::create_gvar() { gvar = std::make_unique<n_global>(); }
void Globals::create_gfunc() { gfunc = std::make_unique<n_func>(*this); }
void Globals::create_gefunc() { gefunc = std::make_unique<nvo_external_func>(*this); }

}  // namespace tollmere
