// A collection of numbers that changes the way a service's collection does:
// first the content, then exactly one event.
#pragma once

#include <algorithm>
#include <vector>

#include "foundation/lists/simple_collection.h"

namespace velora::testing {

// Each change edits m_items first and fires its event after, so a handler reads the collection as
// it now is.
class Numbers : public Velora::SimpleCollection<int> {
 public:
  explicit Numbers(std::vector<int> items) { m_items = std::move(items); }
  void Insert(uint32_t at, std::vector<int> items) {
    m_items.insert(m_items.begin() + at, items.begin(), items.end());
    ItemsAdded.Fire(at, static_cast<uint32_t>(items.size()));
  }
  void Remove(uint32_t at, uint32_t count) {
    m_items.erase(m_items.begin() + at, m_items.begin() + at + count);
    ItemsRemoved.Fire(at, count);
  }
  void Replace(uint32_t at, int value) {
    m_items[at] = value;
    ItemsReplaced.Fire(at, 1);
  }
  // `to` indexes the list after the removal. Move(0, 2) on 5, 6, 7 takes 5 out, leaving 6, 7, and
  // puts it at index 2, giving 6, 7, 5.
  void Move(uint32_t from, uint32_t to) {
    const int value = m_items[from];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, value);
    ItemsMoved.Fire(from, to, 1);
  }
  // Sorting fires only a reset, with no index, because it reorders the whole list.
  void Sort() {
    std::sort(m_items.begin(), m_items.end());
    CollectionReset.Fire();
  }
};

// Numbers 0 .. count - 1.
inline std::vector<int> Sequence(int count) {
  std::vector<int> numbers(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) numbers[static_cast<size_t>(i)] = i;
  return numbers;
}

}  // namespace velora::testing
