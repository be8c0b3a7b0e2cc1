// The application class of the core module: the singleton, its parts, soft
// keys, input, visibility and broadcasts; and the soft keys scripts build.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareApplicationClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
