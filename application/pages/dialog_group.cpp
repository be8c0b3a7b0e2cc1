/*
 * Fills the group's two name-keyed maps as children are read and keeps each child's path under the
 * group's. Position re-places the whole subtree whenever the group itself moves.
 */
#include "application/pages/dialog_group.h"

#include "application/pages/child_path.h"
#include "application/pages/config_deserializer.h"

namespace Velora {

DialogGroup::~DialogGroup() = default;

void DialogGroup::AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) {
  if (kind == ConfigKind_Dialog || kind == ConfigKind_SimpleDialog) {
    // The path is set only when a dialog comes back, so a child left out gets none.
    if (Dialog* dialog = KeepFirstByName(m_dialogs, name, AdoptAs<Dialog>(std::move(child)))) {
      dialog->SetPath(ChildPath(m_path, name));
    }
  } else if (kind == ConfigKind_DialogGroup) {
    if (DialogGroup* group = KeepFirstByName(m_groups, name, AdoptAs<DialogGroup>(std::move(child)))) {
      group->Position(ChildPath(m_path, name));
    }
  }
}

void DialogGroup::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

void DialogGroup::Position(const zentrix::URL& path) {
  m_path = path;
  // Groups recurse first, and each places its own dialogs inside that call.
  for (const auto& [name, group] : m_groups) group->Position(ChildPath(path, name));
  for (const auto& [name, dialog] : m_dialogs) dialog->SetPath(ChildPath(path, name));
}

}  // namespace Velora
