// The script classes of the engine's lists and of the list generator over
// dialog items: "Movie", "IListItem", "GLESText", "ListControl",
// "ItemGeneratorBaseDialogItem" and "LibraryGeneratorDialogItem".
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

void DeclareListClasses(velora::swig::Module& module);

}  // namespace Velora::bindings
