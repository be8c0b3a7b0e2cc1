// The entries below one item of a simple dialog, in file order. A list in a
// dialog's movie binds to it, so it is shared: the item holds one reference
// and every script object or list generator another.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/lists/collection.h"

namespace Velora {

class DialogItem;

class DialogItemCollection : public ICollection<DialogItem> {
 public:
  DialogItemCollection();
  ~DialogItemCollection() override;

  uint32_t GetCount() override { return static_cast<uint32_t>(m_items.size()); }
  DialogItem* GetItem(uint32_t index) override;
  // Appends and announces the new item.
  void Append(std::unique_ptr<DialogItem> item);

 private:
  std::vector<std::unique_ptr<DialogItem>> m_items;
};

}  // namespace Velora
