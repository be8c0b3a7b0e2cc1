#include "application/pages/dialog_item.h"

#include "application/pages/config_deserializer.h"

namespace Velora {

DialogItem::~DialogItem() = default;

void DialogItem::AddChild(int kind, Velora::string, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_DialogItem) return;
  if (std::unique_ptr<DialogItem> item = AdoptAs<DialogItem>(std::move(child))) m_items.push_back(std::move(item));
}

void DialogItem::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadDialogItem(m_title);
  deserializer.VisitChildren(*this);
}

}  // namespace Velora
