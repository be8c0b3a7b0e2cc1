// The mail classes of "messaging_svc": identifiers, messages, the mail and
// account stores with their conditions, orders and live results.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::database::bindings {

void DeclareMailClasses(velora::swig::Module& m);

}  // namespace Velora::database::bindings
