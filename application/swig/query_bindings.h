// The query interfaces of the core module: conditions, sort orders and
// objects kept in binary form, which the store modules implement, with the
// query and download enumerations.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareQueryClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
