#include "services/machine_status/swig/requirement_vector_class.h"

#include "services/machine_status/communications/settings_item.h"
#include "swig/lists/vector_binding.h"

namespace Velora::Services::CommunicationsSettings {

void DeclareRequirementVector(velora::swig::Module& m) {
  // max_size is the largest size the phone's vector of 32-bit values
  // reports, as it is (the phone's scripts saw it wrapped to -1).
  Velora::bindings::VectorBinding<Requirements, 0x3FFFFFFF>::Declare(
      m,
      "vectorSettingsRequirementsValue",
      "std::vector< Velora::Services::CommunicationsSettings::SettingsRequirements::Value >");
}

}  // namespace Velora::Services::CommunicationsSettings
