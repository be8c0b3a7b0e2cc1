// The XML classes of the core module: documents read into nodes or Lua
// tables, node handles, optional attribute texts and collections of nodes.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareXmlClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
