// The utility classes of the core module that hold values: times, the digit
// helper and the application's named-value store.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareTimeAndStoreClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
