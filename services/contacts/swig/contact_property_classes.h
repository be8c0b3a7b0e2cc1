// The script classes of a single property value ("ContactProperty"), of the
// batches scripts read and write them in, of the picture and of the values
// scripts can only hold and pass on.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::services::contacts::bindings {

void DeclarePropertyClasses(velora::swig::Module& module);

}  // namespace Velora::services::contacts::bindings
