#include "application/pages/dialog_group.h"

#include "application/pages/config_deserializer.h"

namespace Velora {

DialogGroup::~DialogGroup() = default;

void DialogGroup::AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) {
  if (kind == ConfigKind_Dialog || kind == ConfigKind_SimpleDialog) {
    KeepFirstByName(m_dialogs, name, AdoptAs<Dialog>(std::move(child)));
  } else if (kind == ConfigKind_DialogGroup) {
    KeepFirstByName(m_groups, name, AdoptAs<DialogGroup>(std::move(child)));
  }
}

void DialogGroup::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

}  // namespace Velora
