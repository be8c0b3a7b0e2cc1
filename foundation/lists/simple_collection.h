// General-purpose collections: items held by value, or by pointer for items
// someone else owns. Neither fires on AddItem; collections built on them fire
// for their own operations.
#pragma once

#include <vector>

#include "foundation/lists/collection.h"

namespace Velora {

template <class T>
class SimpleCollection : public ICollection<T> {
 public:
  ~SimpleCollection() override {
    // Last to first, as the items were built up.
    while (!m_items.empty()) m_items.pop_back();
  }

  uint32_t GetCount() override { return static_cast<uint32_t>(m_items.size()); }
  T* GetItem(uint32_t index) override { return index < m_items.size() ? &m_items[index] : nullptr; }
  void AddItem(const T& item) { m_items.push_back(item); }

 protected:
  std::vector<T> m_items;
};

// The items are not deleted with the collection.
template <class T>
class SimplePtrCollection : public ICollection<T> {
 public:
  uint32_t GetCount() override { return static_cast<uint32_t>(m_items.size()); }
  T* GetItem(uint32_t index) override { return index < m_items.size() ? m_items[index] : nullptr; }
  void AddItem(T* item) { m_items.push_back(item); }

 protected:
  std::vector<T*> m_items;
};

}  // namespace Velora
