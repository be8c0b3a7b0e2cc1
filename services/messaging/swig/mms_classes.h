// The MMS inbox classes of "messaging_svc": the items of the outside MMS
// client's inbox, their collections and library generator, the service and
// its watched registry values, and the push-mail support check.
#pragma once

#include "swig/runtime/binding_module.h"

void DeclareMmsClasses(velora::swig::Module& m);
