// The communications-settings classes of "machine_status_svc":
// "SettingsItemManager", "SettingsItem" with its requirement vector
// "vectorSettingsRequirementsValue", the collection "SettingsItemCollection"
// over "ICollectionSettingsItem", the list generator
// "LibraryGeneratorSettingsItem", and the SettingType and
// SettingsRequirements constants.
#pragma once

#include "swig/runtime/binding_module.h"

namespace Velora::Services::CommunicationsSettings {

void DeclareCommunicationsSettings(velora::swig::Module& m);

}  // namespace Velora::Services::CommunicationsSettings
