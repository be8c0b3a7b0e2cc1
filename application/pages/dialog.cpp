/*
 * Builds dialogs from their elements: a dialog reads its package name and then its children,
 * keeping them by name, and a simple dialog takes dialog items as its root instead.
 */
#include "application/pages/dialog.h"

#include <utility>

#include "application/pages/config_deserializer.h"

namespace Velora {

Dialog::~Dialog() = default;

void Dialog::AddChild(int, Velora::string name, std::unique_ptr<ConfigElement> child) {
  // The kind is ignored, so any child takes up its name, not only a component reference.
  KeepFirstByName(m_components, name, std::move(child));
}

void Dialog::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadDialog(m_packageName);
  deserializer.VisitChildren(*this);
}

ComponentReference* Dialog::ComponentExists(const Velora::string& name) const {
  return FindComponentReference(m_components, name);
}

SimpleDialog::~SimpleDialog() = default;

void SimpleDialog::AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_DialogItem) {
    Dialog::AddChild(kind, std::move(name), std::move(child));
    return;
  }
  if (std::unique_ptr<DialogItem> item = AdoptAs<DialogItem>(std::move(child))) {
    // Named here from its element, since the item is kept outside the name map.
    item->SetName(name);
    m_rootItem = std::move(item);
  }
}

}  // namespace Velora
