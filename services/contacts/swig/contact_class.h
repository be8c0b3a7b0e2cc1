// The script class "PoomContact": a contact's seventy properties as getters,
// setters and attributes, and what can be done with a contact.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::services::contacts::bindings {

void DeclareContactClass(velora::swig::Module& module);

}  // namespace Velora::services::contacts::bindings
