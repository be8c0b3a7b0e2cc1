// The dialog classes of the core module: the dialog manager, dialogs, their
// requests and results, and the items of simple dialogs with their
// collections.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareDialogClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
