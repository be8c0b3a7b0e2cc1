/*
 * Owns the child items in append order, hands them out by index and announces each append.
 */
#include "application/pages/dialog_item_collection.h"

#include "application/pages/dialog_item.h"

namespace Velora {

DialogItemCollection::DialogItemCollection() = default;

DialogItemCollection::~DialogItemCollection() = default;

DialogItem* DialogItemCollection::GetItem(uint32_t index) {
  return index < m_items.size() ? m_items[index].get() : nullptr;
}

void DialogItemCollection::Append(std::unique_ptr<DialogItem> item) {
  m_items.push_back(std::move(item));
  // The third append reports index 2 and count 1.
  ItemsAdded.Fire(static_cast<uint32_t>(m_items.size() - 1), 1);
}

}  // namespace Velora
