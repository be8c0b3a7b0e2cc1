// A collection over a vector that its producer shares and never resizes once
// the collection exists: it fires none of the collection events. An index at
// or beyond the count is the vector's own out-of-range error, "vector".
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/lists/collection.h"

namespace Velora::Services {

template <class T>
class SharedVectorCollection : public ICollection<T> {
 public:
  explicit SharedVectorCollection(std::shared_ptr<std::vector<T>> items) : m_items(std::move(items)) {}

  uint32_t GetCount() override { return static_cast<uint32_t>(m_items->size()); }
  T* GetItem(uint32_t index) override {
    if (index >= m_items->size()) throw std::out_of_range("vector");
    return &(*m_items)[index];
  }

 private:
  std::shared_ptr<std::vector<T>> m_items;
};

}  // namespace Velora::Services
