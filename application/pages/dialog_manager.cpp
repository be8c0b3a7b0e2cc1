#include "application/pages/dialog_manager.h"

#include "application/pages/config_deserializer.h"

namespace Velora {

DialogManager::~DialogManager() = default;

void DialogManager::AddChild(int kind, Velora::string, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_DialogGroup) return;
  if (std::unique_ptr<DialogGroup> group = AdoptAs<DialogGroup>(std::move(child))) m_rootGroup = std::move(group);
}

void DialogManager::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

}  // namespace Velora
