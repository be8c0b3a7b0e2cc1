// The script timer of the core module.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareTimerClass(velora::swig::Module& module);

}  // namespace Velora::bindings
