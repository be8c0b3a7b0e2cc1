// The ring-tone classes of "machine_status_svc": "RingTone" (DisplayName and
// FilePath), "RingToneManager", the collection "RingToneCollection" over
// "ICollectionRingTone" and the list generator "LibraryGeneratorRingTone".
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::Ringtones {

void DeclareRingtones(velora::swig::Module& m);

}  // namespace Velora::Services::Ringtones
