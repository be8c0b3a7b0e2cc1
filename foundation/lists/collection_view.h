// What a list generator shows of its collection: the elements as they are,
// sorted by a sort function, or gathered into groups by a group function;
// the collection's changes are reported again in view indexes. The view
// holds a counted reference to the collection while bound.
#pragma once

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/lists/collection.h"
#include "foundation/lists/insertion_positions.h"
#include "platform/nuvex/debug.h"

namespace Velora {

template <class T>
class CollectionView : public ICollectionNotify {
 public:
  // A strict order of two elements (true when the first comes first).
  using Order = std::function<bool(const T&, const T&)>;

  CollectionView() = default;
  CollectionView(const CollectionView&) = delete;
  CollectionView& operator=(const CollectionView&) = delete;
  ~CollectionView() override { Listen(false); }

  void SetCollection(ICollection<T>* collection) {
    if (collection == m_collection.get()) return;
    Listen(false);
    m_collection = collection;
    Listen(true);
    Reset();
  }
  ICollection<T>* GetCollection() const { return m_collection.get(); }

  // In sorted mode; a group function, when set, takes precedence.
  void SetSortFunction(Order function) {
    m_sortFunction = std::move(function);
    Reset();
  }
  void SetGroupFunction(Order function) {
    m_groupFunction = std::move(function);
    Reset();
  }

  uint32_t GetCount() override { return m_collection ? m_collection->GetCount() : 0; }

  // Throws for an index beyond the view, saying the index and the count:
  // the index may come from a script that asks for a row the collection no
  // longer has. A collection that answers every index is asked for it
  // instead while the view shows the elements as they are.
  T& GetItem(uint32_t index) {
    RequireCollection();
    const uint32_t count = GetCount();
    if (index >= count) {
      if (!Sorted() && !m_groupFunction && m_collection->AnswersEveryIndex()) return Element(index);
      throw std::out_of_range("CollectionView::GetItem no element at index " + IndexText(index) + " of a list of " +
                              std::to_string(count));
    }
    if (m_groupFunction) {
      for (const Group& group : m_groups) {
        if (index < group.size()) return Element(group[index]);
        index -= static_cast<uint32_t>(group.size());
      }
      throw std::out_of_range("CollectionView::GetItem the groups hold fewer than the " + std::to_string(count) +
                              " elements of the list");
    }
    if (Sorted() && index >= m_sorted.size()) {
      throw std::out_of_range("CollectionView::GetItem the sorted view holds " + std::to_string(m_sorted.size()) +
                              " of the " + std::to_string(count) + " elements of the list");
    }
    return Element(Sorted() ? m_sorted[index] : index);
  }

 private:
  // The collection indexes of a group's members, ascending.
  using Group = std::vector<uint32_t>;

  // As the script wrote it: a negative index arrives as a large unsigned one.
  static std::string IndexText(uint32_t index) { return std::to_string(static_cast<int32_t>(index)); }

  T& Element(uint32_t collectionIndex) {
    RequireCollection();
    T* element = m_collection->GetItem(collectionIndex);
    if (element == nullptr) {
      throw std::out_of_range("CollectionView::GetItem the collection has no element at index " +
                              IndexText(collectionIndex) + " of its " + std::to_string(GetCount()));
    }
    return *element;
  }

  void Listen(bool connect) {
    if (!m_collection) return;
    auto& c = *m_collection;
    if (connect) {
      c.ItemsAdded.Connect(this, &CollectionView::OnItemsAdded);
      c.ItemsRemoved.Connect(this, &CollectionView::OnItemsRemoved);
      c.ItemsReplaced.Connect(this, &CollectionView::OnItemsReplaced);
      c.ItemsMoved.Connect(this, &CollectionView::OnItemsMoved);
      c.CollectionReset.Connect(this, &CollectionView::OnCollectionReset);
    } else {
      c.ItemsAdded.Disconnect(this, &CollectionView::OnItemsAdded);
      c.ItemsRemoved.Disconnect(this, &CollectionView::OnItemsRemoved);
      c.ItemsReplaced.Disconnect(this, &CollectionView::OnItemsReplaced);
      c.ItemsMoved.Disconnect(this, &CollectionView::OnItemsMoved);
      c.CollectionReset.Disconnect(this, &CollectionView::OnCollectionReset);
    }
  }

  bool Sorted() const { return m_sortFunction && !m_groupFunction; }

  void Reset() {
    m_sorted.clear();
    m_groups.clear();
    CollectionReset.Fire();
    if (GetCount() == 0) return;
    if (Sorted()) {
      RebuildSorted();
    } else {
      OnItemsAdded(0, GetCount());
    }
  }

  // The whole table sorted at once, then each element reported where adding
  // it alone in collection order would have put it; listeners already see
  // the finished order while the reports come. Each element is fetched from
  // the collection once and sorted beside its index, not fetched again for
  // every comparison it takes part in (about twenty each for 2,000
  // elements); one the collection does not answer is asked for again, and
  // refused, only when a comparison needs it.
  void RebuildSorted() {
    struct Entry {
      T* element;
      uint32_t index;
    };
    const uint32_t count = GetCount();
    std::vector<Entry> entries(count);
    for (uint32_t i = 0; i < count; ++i) entries[i] = {m_collection->GetItem(i), i};
    const auto element = [this](const Entry& e) -> T& { return e.element != nullptr ? *e.element : Element(e.index); };
    std::stable_sort(entries.begin(), entries.end(), [this, &element](const Entry& a, const Entry& b) {
      return m_sortFunction(element(a), element(b));
    });
    m_sorted.resize(count);
    for (uint32_t at = 0; at < count; ++at) m_sorted[at] = entries[at].index;
    for (const uint32_t position : InsertionPositions(m_sorted)) ItemsAdded.Fire(position, 1);
  }

  bool Before(uint32_t a, uint32_t b) { return m_sortFunction(Element(a), Element(b)); }

  void RequireCollection() const {
    if (!m_collection) throw std::logic_error("CollectionView no collection is bound");
  }

  // Every index from `from` on moves by `delta`.
  void Renumber(uint32_t from, int64_t delta) {
    for (uint32_t& index : m_sorted) {
      if (index >= from) index = static_cast<uint32_t>(index + delta);
    }
    for (Group& group : m_groups) {
      for (auto at = std::lower_bound(group.begin(), group.end(), from); at != group.end(); ++at) {
        *at = static_cast<uint32_t>(*at + delta);
      }
    }
  }

  // The old elements are renumbered for the whole insertion first, so that
  // each new element is only ever compared with the element an entry names.
  void OnItemsAdded(uint32_t start, uint32_t count) {
    RequireCollection();
    if (!Sorted() && !m_groupFunction) {
      ItemsAdded.Fire(start, count);
      return;
    }
    Renumber(start, count);
    for (uint32_t i = start; i < start + count; ++i) ItemsAdded.Fire(Sorted() ? InsertSorted(i) : InsertGrouped(i), 1);
  }

  // After the elements it does not come before: equal ones keep collection order.
  uint32_t InsertSorted(uint32_t index) {
    const auto at = std::upper_bound(
        m_sorted.begin(), m_sorted.end(), index, [this](uint32_t a, uint32_t b) { return Before(a, b); });
    const auto position = at - m_sorted.begin();
    m_sorted.insert(at, index);
    return static_cast<uint32_t>(position);
  }

  uint32_t InsertGrouped(uint32_t index) {
    const T& element = Element(index);
    const auto before = [this](const Group& group, const T& e) { return m_groupFunction(Element(group.front()), e); };
    auto group = std::lower_bound(m_groups.begin(), m_groups.end(), element, before);
    if (group == m_groups.end() || m_groupFunction(element, Element(group->front()))) {
      group = m_groups.insert(group, Group{});
    }
    const auto at = group->insert(std::lower_bound(group->begin(), group->end(), index), index);
    return CountBefore(group) + static_cast<uint32_t>(at - group->begin());
  }

  uint32_t CountBefore(typename std::vector<Group>::const_iterator group) const {
    uint32_t count = 0;
    for (auto at = m_groups.cbegin(); at != group; ++at) count += static_cast<uint32_t>(at->size());
    return count;
  }

  // Each removed element is taken out alone: after the first, the next one
  // stands at the same collection index.
  void OnItemsRemoved(uint32_t start, uint32_t count) {
    RequireCollection();
    if (!Sorted() && !m_groupFunction) {
      ItemsRemoved.Fire(start, count);
      return;
    }
    for (uint32_t n = 0; n < count; ++n) {
      const int64_t position = Sorted() ? RemoveSorted(start) : RemoveGrouped(start);
      Renumber(start + 1, -1);
      if (position >= 0) ItemsRemoved.Fire(static_cast<uint32_t>(position), 1);
    }
  }

  int64_t RemoveSorted(uint32_t index) {
    const auto at = std::find(m_sorted.begin(), m_sorted.end(), index);
    if (at == m_sorted.end()) return -1;
    const int64_t position = at - m_sorted.begin();
    m_sorted.erase(at);
    return position;
  }

  int64_t RemoveGrouped(uint32_t index) {
    for (auto group = m_groups.begin(); group != m_groups.end(); ++group) {
      const auto at = std::lower_bound(group->begin(), group->end(), index);
      if (at == group->end() || *at != index) continue;
      const int64_t position = CountBefore(group) + (at - group->begin());
      group->erase(at);
      if (group->empty()) m_groups.erase(group);
      return position;
    }
    return -1;
  }

  // A sorted or grouped view keeps its order: replaced elements are fetched
  // again when they are shown, and a changed key counts from the next reset.
  void OnItemsReplaced(uint32_t start, uint32_t count) {
    RequireCollection();
    if (Reordered()) return;
    ItemsReplaced.Fire(start, count);
  }
  void OnItemsMoved(uint32_t from, uint32_t to, uint32_t count) {
    RequireCollection();
    if (Reordered()) return;
    ItemsMoved.Fire(from, to, count);
  }
  bool Reordered() const {
    if (!Sorted() && !m_groupFunction) return false;
    NUVEX_CHECK(false);
    return true;
  }
  void OnCollectionReset() {
    RequireCollection();
    Reset();
  }

  boost::intrusive_ptr<ICollection<T>> m_collection;
  Order m_sortFunction;
  Order m_groupFunction;
  // Sorted mode: the collection indexes in view order.
  std::vector<uint32_t> m_sorted;
  std::vector<Group> m_groups;
};

}  // namespace Velora
