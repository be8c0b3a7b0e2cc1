// The live view of a launch manager's list that scripts count and index and
// the engine's lists show. Every collection of one manager views the same
// list, so each sees the latest read. Nothing here fires the change events:
// a list is refreshed by binding a new collection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/lists/collection.h"

namespace Zeq::Services::Launcher {

template <class Item>
class LICollection : public Velora::ICollection<Item> {
 public:
  // The list belongs to a manager, which ends at exit only after the
  // application and the scripts that hold its collections.
  explicit LICollection(const std::vector<std::shared_ptr<Item>>* items) : m_items(items) {}

  uint32_t GetCount() override { return static_cast<uint32_t>(m_items->size()); }

  // The element itself; an index outside the list answers an empty item,
  // reset before every such answer so that what a caller wrote into it
  // reaches no one.
  Item* GetItem(uint32_t index) override {
    if (index < m_items->size()) return (*m_items)[index].get();
    m_empty = Item();
    m_empty.ClearIcon();
    return &m_empty;
  }

  bool AnswersEveryIndex() const override { return true; }

  // The element as a counted reference, for holders that must outlive a
  // re-read of the list; null outside the list.
  std::shared_ptr<Item> GetShared(uint32_t index) const {
    return index < m_items->size() ? (*m_items)[index] : nullptr;
  }

 private:
  const std::vector<std::shared_ptr<Item>>* m_items;
  Item m_empty;
};

}  // namespace Zeq::Services::Launcher
