/*
 * Builds a simple dialog's item tree: each item reads its title, then its child items, which are
 * named and appended in file order to a collection created on the first child.
 */
#include "application/pages/dialog_item.h"

#include "application/app/application.h"
#include "application/pages/config_deserializer.h"

namespace Velora {

DialogItem::~DialogItem() = default;

void DialogItem::AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_DialogItem) return;
  std::unique_ptr<DialogItem> item = AdoptAs<DialogItem>(std::move(child));
  if (!item) return;
  item->SetName(name);
  // Created lazily, so an item without children keeps a null collection and GetHasChildren stays
  // false.
  if (!m_children) m_children = new DialogItemCollection();
  m_children->Append(std::move(item));
}

void DialogItem::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadDialogItem(m_title);
  deserializer.VisitChildren(*this);
}

void DialogItem::AddItem(const Velora::string& name) {
  AddChild(ConfigKind_DialogItem, name, std::make_unique<DialogItem>());
}

Velora::string DialogItem::GetLocalizedTitle() const { return Application::Instance()->LocalizeText(m_title); }

}  // namespace Velora
