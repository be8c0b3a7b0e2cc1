// The music database's script classes: the items, the conditions, the
// database and the lists of each item type.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::Melvane::bindings {

void DeclareLibraryClasses(velora::swig::Module& m);

}  // namespace Velora::Services::Melvane::bindings
