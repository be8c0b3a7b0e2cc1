// The "MachineStatus" class of "machine_status_svc": its constructor, its
// methods, MachineStatus_GetPhoneNumber, the 94 properties as read-only
// attributes answering their watched values, the classes of those values and
// the machine-status enumerations.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services {

void DeclareMachineStatus(velora::swig::Module& m);

}  // namespace Velora::Services
