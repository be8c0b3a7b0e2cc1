// The script classes of e-mail account provisioning in "messaging_svc": the
// enumeration `MailProvider` (its values are the module's constants) and
// `TPellamMail`. No script face answers a password.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::database::bindings {

void DeclareProvisioningClasses(velora::swig::Module& m);

}  // namespace Velora::database::bindings
