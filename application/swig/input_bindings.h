// The input classes of the core module: the wheel and slide navigator with
// its wheel events, and the flick detector.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareInputClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
