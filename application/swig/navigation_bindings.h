// The navigation classes of the core module: the navigation, page groups
// and their page iterators, pages, requests and the flag a handler of
// going home may set.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareNavigationClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
