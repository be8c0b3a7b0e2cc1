// The list generator that makes each row from a library character and fills
// it from the element of its collection view. Rows are made at once when the
// list asks; a row that leaves the view is released late and in slices, so
// that scrolling back and forth reuses it: up to the pending limit of rows
// wait while requests keep coming within the release delay, and a slice
// releases from the lowest index for about 20 ms, always down to the limit.
// UI thread only.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/timer.h"
#include "foundation/lists/collection_view.h"
#include "foundation/lists/component_row.h"
#include "foundation/lists/item_generator_base.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/character_reference.h"
#include "platform/nuvex/debug.h"
#include "platform/nuvex/library.h"

namespace nuvex {

// Rows live in m_RealizedItems keyed by list index, which is the view index plus one when there is
// a header, with the footer at GetCount() - 1. Unrealize only queues an index in m_pendingRelease
// while the row stays realized, so a Realize of that index before its slice runs gets the same row
// back.
template <class T>
class LibraryGenerator : public ItemGeneratorBase<T>, public ILibraryGenerator {
  using Base = ItemGeneratorBase<T>;

 public:
  using RealizedCallback = IItemGenerator::RealizedCallback;

  // A slice keeps releasing while less than this many milliseconds have passed since it began and
  // requests remain. Past that, it goes on only while more than the pending limit are waiting.
  static constexpr uint32_t kSliceMilliseconds = 20;

  // The SWIG type of T, filled by the binding module that declares it.
  static inline swig_type_info* s_elementSwigType = nullptr;

  // Rows cannot be shown until Attach gives a host, but the item character is resolved now, and
  // view changes are followed from the start.
  LibraryGenerator(Asset* parent, Movie* movie, std::u16string_view libraryName, int32_t characterIndex) {
    if (parent != nullptr) parent->Attach(*this);
    m_itemCharacter.Resolve(movie, libraryName, characterIndex);
    m_view.ItemsAdded.Connect(this, &LibraryGenerator::ViewItemsAdded);
    m_view.ItemsRemoved.Connect(this, &LibraryGenerator::ViewItemsRemoved);
    m_view.ItemsReplaced.Connect(this, &LibraryGenerator::ViewItemsReplaced);
    m_view.ItemsMoved.Connect(this, &LibraryGenerator::ViewItemsMoved);
    m_view.CollectionReset.Connect(this, &LibraryGenerator::ViewCollectionReset);
  }
  LibraryGenerator(const LibraryGenerator&) = delete;
  LibraryGenerator& operator=(const LibraryGenerator&) = delete;

  // A generator is detached, which clears it, before it goes; rows still
  // left are destroyed all the same.
  ~LibraryGenerator() override {
    // Disconnecting first stops the view from calling back into a generator that is being torn
    // down.
    m_view.ItemsAdded.Disconnect(this, &LibraryGenerator::ViewItemsAdded);
    m_view.ItemsRemoved.Disconnect(this, &LibraryGenerator::ViewItemsRemoved);
    m_view.ItemsReplaced.Disconnect(this, &LibraryGenerator::ViewItemsReplaced);
    m_view.ItemsMoved.Disconnect(this, &LibraryGenerator::ViewItemsMoved);
    m_view.CollectionReset.Disconnect(this, &LibraryGenerator::ViewCollectionReset);
    NUVEX_CHECK(m_RealizedItems.empty());
    NUVEX_CHECK(m_RecycledItems.empty());
    if (m_Host != nullptr) m_Host->GeneratorDestroyed();
    // A posted slice captures this, so it is cancelled before any row goes.
    CancelSlices();
    // The header and footer are skipped here because ForgetKept destroys them below; otherwise
    // they would be destroyed twice.
    for (const auto& [index, item] : m_RealizedItems) {
      if (item != m_headerItem && item != m_footerItem) DestroyItem(item);
    }
    for (ComponentListItem* item : m_RecycledItems) DestroyItem(item);
    ForgetKept(m_headerItem, &LibraryGenerator::DestroyHeaderItem);
    ForgetKept(m_footerItem, &LibraryGenerator::DestroyFooterItem);
  }

  // IGenerator.
  uint32_t GetCount() override { return m_view.GetCount() + Header() + (HasFooter() ? 1 : 0); }
  bool GetSynchronous() const override { return m_synchronous; }
  void SetSynchronous(bool synchronous) override {
    m_synchronous = synchronous;
    // Turning synchronous on releases every pending row at once through Schedule.
    if (synchronous) Schedule();
  }
  // Nested calls count up; while the count is above zero, Schedule posts no slice unless more than
  // the pending limit are waiting.
  void BeginDefer() override { ++m_HintDelayVirtualization; }
  void EndDefer() override {
    // An EndDefer without a matching BeginDefer changes nothing.
    if (!NUVEX_CHECK(m_HintDelayVirtualization > 0)) return;
    // Only the outermost EndDefer lets the held requests be scheduled.
    if (--m_HintDelayVirtualization == 0) Schedule();
  }
  uint32_t GetPendingLimit() const override { return m_pendingLimit; }
  void SetPendingLimit(uint32_t limit) override { m_pendingLimit = limit; }
  uint32_t GetReleaseDelay() const override { return m_releaseDelay; }
  void SetReleaseDelay(uint32_t milliseconds) override { m_releaseDelay = milliseconds; }
  bool IsAttached() const override { return m_Initialized; }

  void Attach(IListHost* pHost, GLESStage* pPlatform, Library* pLibrary) override {
    if (!NUVEX_CHECK(!m_Initialized)) {
      // Given to a second list while a first still shows it: the first list
      // forgets it, or it would go on driving a generator that left it.
      IListHost* previous = m_Host;
      Detach();
      if (previous != nullptr && previous != pHost) previous->GeneratorDestroyed();
    }
    NUVEX_CHECK(pHost != NULL);
    NUVEX_CHECK(pPlatform != NULL);
    NUVEX_CHECK(pLibrary != NULL);
    m_Host = pHost;
    m_Platform = pPlatform;
    m_Library = pLibrary;
    // Release slices go to the application's dispatcher.
    if (::Dispatcher* dispatcher = ::Dispatcher::TryInstance()) m_ownerId = dispatcher->NewOwnerId();
    m_Initialized = true;
  }
  void Detach() override {
    NUVEX_CHECK(m_Initialized);
    // Clear runs while the host is still set, so rows are removed from it and their Destroyed
    // events fire.
    Clear();
    m_Host = nullptr;
    m_Platform = nullptr;
    m_Library = nullptr;
    m_Initialized = false;
  }

  // IItemGenerator.
  IListItem* Realize(uint32_t index, bool* created) override {
    // Erasing the pending request first means a row scrolled out and back in before its slice ran
    // is returned unchanged, with *created set to false.
    m_pendingRelease.erase(index);
    if (const auto at = m_RealizedItems.find(index); at != m_RealizedItems.end()) {
      if (created != nullptr) *created = false;
      return at->second;
    }
    ComponentListItem* item = nullptr;
    // List index 0 is the header when there is one. The last index is the footer.
    if (index == 0 && HasHeader()) {
      item = Show(index, AcquireHeaderItem());
      Base::HeaderCreated.Fire(item);
    } else if (HasFooter() && index == GetCount() - 1) {
      item = Show(index, AcquireFooterItem());
      Base::FooterCreated.Fire(item);
    } else {
      // The view index is the list index less Header(); for example, with a header, list index 3
      // shows view element 2.
      T& element = m_view.GetItem(index - Header());
      // The pool is used last in, first out. Pooled rows all came from the item character, so any
      // of them fits any element.
      if (m_recycling && !m_RecycledItems.empty()) {
        item = m_RecycledItems.back();
        m_RecycledItems.pop_back();
      } else {
        item = CreateItem(element);
      }
      Show(index, item);
      // ItemCreated fires for a reused row as well, so its handler fills it again with the new
      // element.
      OnItemCreated(element, item);
    }
    if (created != nullptr) *created = true;
    // A selection made while its row was not realized takes effect here. A selected index of -1
    // never matches, because the index is compared as int64.
    if (static_cast<int64_t>(index) == m_selectedIndex) {
      if (m_selectedItem != nullptr && m_selectedItem != item) m_selectedItem->SetSelected(false);
      m_selectedItem = item;
      item->SetSelected(true);
    }
    return item;
  }

  // In synchronous mode the row goes at once. Otherwise the index joins the set, once even if
  // asked twice, and the time of this latest request starts the release delay over.
  void Unrealize(uint32_t index) override {
    if (m_synchronous) {
      Release(index);
      return;
    }
    m_pendingRelease.insert(index);
    m_lastRequest = GetTickCount();
    Schedule();
  }

  IListItem* GetRealizedItem(int32_t Index) override {
    // A row that is only pending release still counts as realized and is returned.
    NUVEX_CHECK_AS(Index >= 0 && Index < static_cast<int64_t>(GetCount()), "Index >= 0 && Index < GetCount()");
    const auto at = m_RealizedItems.find(static_cast<uint32_t>(Index));
    return at == m_RealizedItems.end() ? nullptr : at->second;
  }

  // Rows are destroyed, never pooled; the kept header and footer go too.
  void Clear() override {
    // Nulling the row first keeps SetSelectedIndex(-1) from touching a row that is about to be
    // destroyed. It still fires SelectionChanged unless nothing was selected.
    m_selectedItem = nullptr;
    SetSelectedIndex(-1);
    while (!m_RealizedItems.empty()) {
      const auto at = m_RealizedItems.begin();
      ComponentListItem* item = at->second;
      // Each entry is erased before its event fires, so a handler sees the map without it.
      m_RealizedItems.erase(at);
      if (item == m_headerItem) {
        Base::HeaderDestroyed.Fire(item);
      } else if (item == m_footerItem) {
        Base::FooterDestroyed.Fire(item);
      } else {
        Base::ItemDestroyed.Fire(item);
      }
      Hide(item);
      // The kept header and footer are destroyed once, by ForgetKept below.
      if (item != m_headerItem && item != m_footerItem) DestroyItem(item);
    }
    m_headerInUse = false;
    m_footerInUse = false;
    ForgetKept(m_headerItem, &LibraryGenerator::DestroyHeaderItem);
    ForgetKept(m_footerItem, &LibraryGenerator::DestroyFooterItem);
    for (ComponentListItem* item : m_RecycledItems) DestroyItem(item);
    m_RecycledItems.clear();
    m_pendingRelease.clear();
    CancelSlices();
  }

  void SetSelectedIndex(int32_t index) override {
    // An out-of-range index or the current one is ignored; with GetCount() 5, index 5 is dropped,
    // while -1 clears the selection. A selected index whose row is not realized leaves
    // m_selectedItem null until Realize reaches it.
    if (index < -1 || index >= static_cast<int64_t>(GetCount()) || index == m_selectedIndex) return;
    const int32_t old = m_selectedIndex;
    m_selectedIndex = index;
    ComponentListItem* previous = m_selectedItem;
    const auto at = m_RealizedItems.find(static_cast<uint32_t>(index));
    m_selectedItem = index >= 0 && at != m_RealizedItems.end() ? at->second : nullptr;
    if (previous != nullptr && previous != m_selectedItem) previous->SetSelected(false);
    if (m_selectedItem != nullptr) m_selectedItem->SetSelected(true);
    Base::SelectionChanged.Fire(old, index);
    if (m_Host != nullptr) m_Host->SelectionChanged(old, index);
  }
  void SetSelectedItem(Asset* node) override {
    if (node == nullptr) {
      SetSelectedIndex(-1);
      return;
    }
    // A node outside every realized row leaves the selection as it was.
    if (GetListItemOf(node) != nullptr) SetSelectedIndex(static_cast<int32_t>(GetIndexOfItem(node)));
  }
  int32_t GetSelectedIndex() const override { return m_selectedIndex; }

  uint32_t GetIndexOfItem(Asset* node) override {
    // The search is a linear scan of the realized rows. A node that is in none of them throws.
    ComponentListItem* item = GetListItemOf(node);
    for (const auto& [index, realized] : m_RealizedItems) {
      if (item != nullptr && realized == item) return index;
    }
    throw std::invalid_argument("LibraryGenerator::GetIndexOfItem the node is in none of the " +
                                std::to_string(m_RealizedItems.size()) + " realized rows of the list");
  }
  IListItem* FindRealizedItem(Asset* node) override {
    ComponentListItem* item = GetListItemOf(node);
    for (const auto& [index, realized] : m_RealizedItems) {
      if (item != nullptr && realized == item) return item;
    }
    return nullptr;
  }

  bool GetRecycling() const override { return m_recycling; }
  void SetRecycling(bool recycling) override {
    if (recycling == m_recycling) return;
    m_recycling = recycling;
    // Turning recycling off destroys the pool and any kept header or footer not in use. Rows in
    // use are destroyed when they are next released.
    if (recycling) return;
    for (ComponentListItem* item : m_RecycledItems) DestroyItem(item);
    m_RecycledItems.clear();
    if (!m_headerInUse) ForgetKept(m_headerItem, &LibraryGenerator::DestroyHeaderItem);
    if (!m_footerInUse) ForgetKept(m_footerItem, &LibraryGenerator::DestroyFooterItem);
  }

  // A callback may release rows, this one or others: each step looks the
  // next realized index up afresh.
  void ForEachRealized(RealizedCallback callback, void* argument) override {
    for (auto at = m_RealizedItems.begin(); at != m_RealizedItems.end();) {
      const uint32_t index = at->first;
      callback(index, at->second, nullptr, argument);
      // Without this stop, index + 1 would wrap to 0 and the walk would start over.
      if (index == UINT32_MAX) break;
      // Because the lookup starts from lower_bound each time, rows a callback erased are skipped
      // and nothing depends on a stale iterator.
      at = m_RealizedItems.lower_bound(index + 1);
    }
  }
  void ForEachRealized(RealizedCallback callback, void* argument) const override {
    // The const overload forwards to the mutable one, since callbacks may release rows.
    const_cast<LibraryGenerator*>(this)->ForEachRealized(callback, argument);
  }

  // ISequentialItemGenerator.
  void RealizeRange(uint32_t start, uint32_t count) override {
    // Indexes that are already realized come back unchanged, and each pending request among them
    // is dropped.
    for (uint32_t index = start; index < start + count; ++index) Realize(index, nullptr);
  }
  void UnrealizeThrough(uint32_t index) override {
    // The indexes are gathered first because a synchronous Unrealize erases from the map being
    // walked.
    std::vector<uint32_t> indexes;
    for (auto at = m_RealizedItems.begin(); at != m_RealizedItems.end() && at->first <= index; ++at) {
      indexes.push_back(at->first);
    }
    for (const uint32_t i : indexes) Unrealize(i);
  }
  void UnrealizeFrom(uint32_t index) override {
    std::vector<uint32_t> indexes;
    // Indexes are gathered from the highest down to `index`, for the same reason.
    for (auto at = m_RealizedItems.rbegin(); at != m_RealizedItems.rend() && at->first >= index; ++at) {
      indexes.push_back(at->first);
    }
    for (const uint32_t i : indexes) Unrealize(i);
  }

  // ILibraryGenerator.
  void SetHeaderCharacter(Movie* movie, std::u16string_view libraryName, int32_t index) override {
    // HasHeader follows whether this reference is set, and so does the offset of every list index.
    m_headerCharacter.Resolve(movie, libraryName, index);
  }
  void SetFooterCharacter(Movie* movie, std::u16string_view libraryName, int32_t index) override {
    m_footerCharacter.Resolve(movie, libraryName, index);
  }
  Library* GetItemLibrary() const override {
    // The result is null when the item character reference is not set.
    return m_itemCharacter.IsSet() ? &m_itemCharacter.Get()->GetLibrary() : nullptr;
  }

  // ItemGeneratorBase.
  T& GetData(int32_t Index) override {
    if (HasHeader()) {
      // With a header, list index 0 has no element, and index 1 maps to view element 0.
      NUVEX_CHECK(Index > 0);
      return m_view.GetItem(static_cast<uint32_t>(Index - 1));
    }
    return m_view.GetItem(static_cast<uint32_t>(Index));
  }
  // GetIndexOfItem throws for a node outside the realized rows, so this throws too.
  T& GetDataForItem(Asset* item) override { return GetData(static_cast<int32_t>(GetIndexOfItem(item))); }
  Velora::ICollection<T>* GetCollection() const override { return m_view.GetCollection(); }
  void SetCollection(Velora::ICollection<T>* collection) override { m_view.SetCollection(collection); }

  // A new sort or group order reaches the rows through the view's change events.
  virtual void SetSortFunction(typename Velora::CollectionView<T>::Order function) {
    m_view.SetSortFunction(std::move(function));
  }
  virtual void SetGroupFunction(typename Velora::CollectionView<T>::Order function) {
    m_view.SetGroupFunction(std::move(function));
  }

  virtual bool HasHeader() const { return m_headerCharacter.IsSet(); }
  virtual bool HasFooter() const { return m_footerCharacter.IsSet(); }

  // The element as a script object of T that the script does not own.
  virtual zentrix::SwigScriptObject MakeScriptObject(T& element) {
    return zentrix::SwigScriptObject{s_elementSwigType, &element, false};
  }

  // The realized row that holds the node: walking up from the node, the
  // child of the list's item container; null when there is none.
  virtual ComponentListItem* GetListItemOf(Asset* node) const {
    // The walk climbs until the parent is the item container. A node not under it climbs past the
    // root to null, and a child that is not a ComponentListItem also gives null.
    if (m_Host == nullptr) return nullptr;
    const Asset* container = &m_Host->GetItemContainer();
    while (node != nullptr && node->GetParent() != container) node = node->GetParent();
    return dynamic_cast<ComponentListItem*>(node);
  }

 protected:
  // The element is not used: every row comes from the item character, and the ItemCreated handlers
  // fill it.
  virtual ComponentListItem* CreateItem(T& /*element*/) { return MakeComponentRow(m_itemCharacter, Container()); }
  virtual void DestroyItem(ComponentListItem* item) { delete item; }
  virtual void OnItemCreated(T& element, ComponentListItem* item) {
    Base::ItemCreated.Fire(MakeScriptObject(element), item);
  }
  virtual void OnItemDestroyed(ComponentListItem* item) { Base::ItemDestroyed.Fire(item); }

  // The header and footer rows are made once and kept: while recycling is
  // on a released one waits for its next use; a kept row is forgotten when
  // it is destroyed.
  virtual ComponentListItem* AcquireHeaderItem() {
    return Acquire(m_headerItem, m_headerInUse, &LibraryGenerator::CreateHeaderItem);
  }
  virtual void ReleaseHeaderItem(ComponentListItem* item) {
    ReleaseKept(item, m_headerItem, m_headerInUse, &LibraryGenerator::DestroyHeaderItem);
  }
  virtual ComponentListItem* CreateHeaderItem() { return MakeComponentRow(m_headerCharacter, Container()); }
  virtual void DestroyHeaderItem(ComponentListItem* item) { delete item; }
  virtual ComponentListItem* AcquireFooterItem() {
    return Acquire(m_footerItem, m_footerInUse, &LibraryGenerator::CreateFooterItem);
  }
  virtual void ReleaseFooterItem(ComponentListItem* item) {
    ReleaseKept(item, m_footerItem, m_footerInUse, &LibraryGenerator::DestroyFooterItem);
  }
  virtual ComponentListItem* CreateFooterItem() { return MakeComponentRow(m_footerCharacter, Container()); }
  virtual void DestroyFooterItem(ComponentListItem* item) { delete item; }

 private:
  // Header() is the offset, 0 or 1, between view indexes and list indexes.
  uint32_t Header() const { return HasHeader() ? 1 : 0; }

  ComponentListItem* Show(uint32_t index, ComponentListItem* item) {
    // The map entry is made before the host adds the row, so host code sees it as realized.
    m_RealizedItems[index] = item;
    if (m_Host != nullptr) m_Host->AddItem(*item);
    return item;
  }
  void Hide(ComponentListItem* item) {
    if (m_Host != nullptr) m_Host->RemoveItem(*item);
  }

  // Rows are tied to the list's item container; without a list, to nothing.
  const Asset* Container() const { return m_Host != nullptr ? &m_Host->GetItemContainer() : nullptr; }

  using MakeKept = ComponentListItem* (LibraryGenerator::*)();
  using DestroyKept = void (LibraryGenerator::*)(ComponentListItem*);

  ComponentListItem* Acquire(ComponentListItem*& kept, bool& inUse, MakeKept make) {
    // The kept row is made on first use only; later calls return the same object.
    if (kept == nullptr) kept = (this->*make)();
    inUse = true;
    return kept;
  }
  void ReleaseKept(ComponentListItem* item, ComponentListItem*& kept, bool& inUse, DestroyKept destroy) {
    inUse = false;
    // A released kept row stops being the selected row without being told.
    if (m_selectedItem == item) m_selectedItem = nullptr;
    // With recycling on, the row stays kept for its next Acquire; otherwise it is destroyed and
    // forgotten, so the next Acquire makes a new one.
    if (m_recycling) return;
    if (item == kept) kept = nullptr;
    (this->*destroy)(item);
  }
  void ForgetKept(ComponentListItem*& kept, DestroyKept destroy) {
    // The pointer is nulled before the destroy call runs.
    if (kept != nullptr) (this->*destroy)(std::exchange(kept, nullptr));
  }

  void Deselect(ComponentListItem* item) {
    // Only the currently selected row is cleared. m_selectedIndex stays, so Realize reselects the
    // row that next takes that index.
    if (m_selectedItem != item) return;
    item->SetSelected(false);
    m_selectedItem = nullptr;
  }

  // Rows are told apart from the header and footer by what they are: after
  // a removal the footer's index has already moved.
  void Release(uint32_t index) {
    const auto at = m_RealizedItems.find(index);
    if (at == m_RealizedItems.end()) return;
    ComponentListItem* item = at->second;
    // The entry is erased before the events fire, so handlers no longer find the row as realized.
    m_RealizedItems.erase(at);
    if (item == m_headerItem) {
      Base::HeaderDestroyed.Fire(item);
      Deselect(item);
      Hide(item);
      ReleaseHeaderItem(item);
    } else if (item == m_footerItem) {
      Base::FooterDestroyed.Fire(item);
      Deselect(item);
      Hide(item);
      ReleaseFooterItem(item);
    } else {
      OnItemDestroyed(item);
      Deselect(item);
      Hide(item);
      if (m_recycling && NUVEX_CHECK_AS(item != nullptr, "Item != NULL")) {
        m_RecycledItems.push_back(item);
      } else {
        DestroyItem(item);
      }
    }
  }

  void Schedule() {
    if (m_synchronous) {
      CancelSlices();
      while (!m_pendingRelease.empty()) Release(TakeLowestPending());
      return;
    }
    // Only one slice is posted at a time.
    if (m_posted) return;
    // While deferred, requests are held until they exceed the limit; for example, with a limit of
    // 10, an 11th pending index posts a slice.
    if (m_HintDelayVirtualization != 0 && m_pendingRelease.size() <= m_pendingLimit) return;
    m_posted = ::Dispatcher::Post(m_ownerId, [this] { ReleaseSlice(); });
  }

  uint32_t TakeLowestPending() {
    const uint32_t index = *m_pendingRelease.begin();
    m_pendingRelease.erase(m_pendingRelease.begin());
    return index;
  }

  // Tick arithmetic is unsigned 32-bit, safe across the wrap.
  void ReleaseSlice() {
    // Clearing the flag first lets the Schedule at the end post a successor.
    m_posted = false;
    const DWORD start = GetTickCount();
    if (m_pendingRelease.empty()) return;
    const DWORD age = start - m_lastRequest;
    // For example, with a delay of 1000 and the last request 300 ms old, the slice waits 701 ms,
    // by which time the age is past the delay.
    if (age <= m_releaseDelay && m_pendingRelease.size() <= m_pendingLimit) {
      // A successor posted now would run at once and find the same: the
      // queue would never empty and no frame would be drawn while rows wait.
      WaitForDelay(m_releaseDelay - age + 1);
      return;
    }
    // At least one row is released. With a limit of 10 and 25 pending, at least 15 go however long
    // it takes.
    do {
      Release(TakeLowestPending());
    } while ((GetTickCount() - start < kSliceMilliseconds && !m_pendingRelease.empty()) ||
             m_pendingRelease.size() > m_pendingLimit);
    // Whatever remains is handed to another slice, or to the defer and wait rules of Schedule.
    if (!m_pendingRelease.empty()) Schedule();
  }

  void WaitForDelay(uint32_t milliseconds) {
    // The timer counts 16.16 seconds; rounding up keeps it from firing early.
    const auto interval = static_cast<int32_t>((uint64_t{milliseconds} * 65536 + 999) / 1000);
    // The timer is made on first use and restarted with the new interval after that.
    if (!m_delayTimer) {
      m_delayTimer = std::make_unique<zentrix::timer>(interval);
      m_delayTimer->Connect(this, &LibraryGenerator::DelayElapsed);
    } else {
      m_delayTimer->SetInterval(interval);
      m_delayTimer->Start();
    }
  }
  void DelayElapsed(zentrix::timer* timer, LuaFunction) {
    // Stopping makes the timer fire once per wait. Schedule then posts a slice that checks the age
    // again.
    timer->Stop();
    Schedule();
  }

  void CancelSlices() {
    if (m_delayTimer) m_delayTimer->Stop();
    if (!m_posted) return;
    m_posted = false;
    // Cancelling by owner id drops the slice that was posted.
    if (::Dispatcher* dispatcher = ::Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  }

  // Every realized row and pending index from `from` on moves by `delta`;
  // rows are moved from the far end so that no two share an index.
  void Shift(uint32_t from, int64_t delta) {
    // For example, realized rows at 2, 3 and 5 with from 3 and delta +2 end up at 2, 5 and 7.
    // Pending indexes move the same way.
    std::vector<std::pair<uint32_t, ComponentListItem*>> moved(m_RealizedItems.lower_bound(from),
                                                               m_RealizedItems.end());
    m_RealizedItems.erase(m_RealizedItems.lower_bound(from), m_RealizedItems.end());
    // A negative delta is added in int64 before the cast back to an index.
    for (const auto& [index, item] : moved) m_RealizedItems[static_cast<uint32_t>(index + delta)] = item;
    std::vector<uint32_t> pending(m_pendingRelease.lower_bound(from), m_pendingRelease.end());
    m_pendingRelease.erase(m_pendingRelease.lower_bound(from), m_pendingRelease.end());
    for (const uint32_t index : pending) m_pendingRelease.insert(static_cast<uint32_t>(index + delta));
  }

  // Rows in [start, start + count) are released at once; their pending
  // requests are dropped.
  void ReleaseRange(uint32_t start, uint32_t count) {
    // Pending requests in the range are dropped first, so that Shift does not carry them onto the
    // rows that move in.
    m_pendingRelease.erase(m_pendingRelease.lower_bound(start), m_pendingRelease.lower_bound(start + count));
    std::vector<uint32_t> indexes;
    // The indexes are gathered before any is released, since Release erases from the map.
    for (auto at = m_RealizedItems.lower_bound(start); at != m_RealizedItems.end() && at->first < start + count; ++at) {
      indexes.push_back(at->first);
    }
    for (const uint32_t index : indexes) Release(index);
  }

  void Tell(void (IListHost::*change)(uint32_t, uint32_t), uint32_t a, uint32_t b) {
    if (m_Host != nullptr) (m_Host->*change)(a, b);
  }

  void ViewItemsAdded(uint32_t start, uint32_t count) {
    // For example, with a header, two elements added at view index 0 give s = 1, and every row
    // from 1 on, the footer included, moves up by 2. A selection at 3 moves to 5.
    const uint32_t s = start + Header();
    Shift(s, count);
    Base::ItemsAdded.Fire(s, count);
    Tell(&IListHost::ItemsAdded, s, count);
    if (m_selectedIndex >= static_cast<int64_t>(s)) SetSelectedIndex(m_selectedIndex + static_cast<int32_t>(count));
  }

  void ViewItemsRemoved(uint32_t start, uint32_t count) {
    const uint32_t s = start + Header();
    // For example, with a header, removing view elements 2 and 3 releases list rows 3 and 4 and
    // moves rows from 5 down by 2. A selection at 6 becomes 4.
    ReleaseRange(s, count);
    Shift(s + count, -static_cast<int64_t>(count));
    Base::ItemsRemoved.Fire(s, count);
    Tell(&IListHost::ItemsRemoved, s, count);
    if (m_selectedIndex >= static_cast<int64_t>(s) + count) {
      SetSelectedIndex(m_selectedIndex - static_cast<int32_t>(count));
    } else if (m_selectedIndex >= static_cast<int64_t>(s)) {
      // A selection inside the removed range moves to the first row after it, or to none when
      // nothing follows.
      SetSelectedIndex(s < GetCount() ? static_cast<int32_t>(s) : -1);
    }
  }

  void ViewItemsReplaced(uint32_t start, uint32_t count) {
    const uint32_t s = start + Header();
    // Replaced rows are released at once and not shifted, so the list realizes them again with the
    // new elements.
    ReleaseRange(s, count);
    Base::ItemsReplaced.Fire(s, count);
    Tell(&IListHost::ItemsReplaced, s, count);
  }

  void ViewItemsMoved(uint32_t from, uint32_t to, uint32_t count) {
    NUVEX_CHECK(false);
    Base::ItemsMoved.Fire(from + Header(), to + Header(), count);
    if (m_Host != nullptr) m_Host->ItemsMoved(from + Header(), to + Header(), count);
  }

  void ViewCollectionReset() {
    // Every row goes before the events, so the host rebuilds from nothing.
    Clear();
    Base::CollectionReset.Fire();
    if (m_Host != nullptr) m_Host->CollectionReset();
  }

  bool m_Initialized = false;
  IListHost* m_Host = nullptr;
  GLESStage* m_Platform = nullptr;
  Library* m_Library = nullptr;
  // Keyed by list index and ordered, including rows waiting in m_pendingRelease.
  std::map<uint32_t, ComponentListItem*> m_RealizedItems;
  bool m_headerInUse = false;
  // The header row made once and kept; it is null until first use or after it is forgotten.
  ComponentListItem* m_headerItem = nullptr;
  bool m_footerInUse = false;
  ComponentListItem* m_footerItem = nullptr;
  Velora::CollectionView<T> m_view;
  bool m_recycling = false;
  // Released item rows that wait for reuse while recycling is on.
  std::vector<ComponentListItem*> m_RecycledItems;
  // The selected list index, or -1 for none.
  int32_t m_selectedIndex = -1;
  // The row at m_selectedIndex, or null while that row is not realized.
  ComponentListItem* m_selectedItem = nullptr;
  // Ordered, so that slices release the lowest index first.
  std::set<uint32_t> m_pendingRelease;
  int32_t m_ownerId = -1;
  bool m_posted = false;
  // The tick of the latest Unrealize, from which the release delay is measured.
  DWORD m_lastRequest = 0;
  // The depth of BeginDefer calls not yet matched by EndDefer.
  int32_t m_HintDelayVirtualization = 0;
  bool m_synchronous = false;
  uint32_t m_pendingLimit = 10;
  uint32_t m_releaseDelay = 1000;
  // Wakes a waiting release once the release delay has run out.
  std::unique_ptr<zentrix::timer> m_delayTimer;
  CharacterReference m_itemCharacter;
  CharacterReference m_headerCharacter;
  CharacterReference m_footerCharacter;
};

}  // namespace nuvex
