#include "services/machine_status/swig/requirement_vector_class.h"

#include "services/machine_status/communications/settings_item.h"
#include "swig/lists/vector_binding.h"

namespace Velora::Services::CommunicationsSettings {

void DeclareRequirementVector(velora::swig::Module& m) {
  // The largest size the phone's vector of 32-bit values reports; its
  // scripts read -1.
  Velora::bindings::VectorBinding<Requirements, 0x3FFFFFFF>::Declare(
      m,
      "vectorSettingsRequirementsValue",
      "std::vector< Velora::Services::CommunicationsSettings::SettingsRequirements::Value >");
}

}  // namespace Velora::Services::CommunicationsSettings
