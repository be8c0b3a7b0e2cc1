// The shell service in the core module: the Shell functions, the
// ShellLocation constants and placing a phone call.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareShellFunctions(velora::swig::Module& module);

}  // namespace Velora::bindings
