// The script class "vectorSettingsRequirementsValue": an item's requirement
// list with the members of a bound vector. Indexes count from 0; reaching
// outside the list (an index, or front, back and pop_back of an empty list)
// is the Lua error "SWIG_IndexError:in vector::<member>()" and changes
// nothing.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::CommunicationsSettings {

void DeclareRequirementVector(velora::swig::Module& m);

}  // namespace Velora::Services::CommunicationsSettings
