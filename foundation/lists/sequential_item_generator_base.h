// The sequential generator over a collection of T: the engine's list realizes
// rows one at a time from a starting element outward, and this keeps the
// realized entries in list order with the live window between head and tail.
// Rows that scrolled away are marked pending and given up later: not before
// the virtualization delay has passed since the last shrink, then in slices
// of about 20 ms posted through the dispatcher (a slice runs on while more
// than half the margin of pending entries remain at one end). With a
// grouping function and a class that can make headers, every group of
// adjacent elements opens with a header entry. Broken preconditions are
// reported through the engine's assertion report and the call carries on.
// Every change of the collection reaches the generator's own events and the
// list, after the entries have followed it. UI thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/events/event.h"
#include "foundation/lists/answering_listeners.h"
#include "foundation/lists/collection.h"
#include "foundation/lists/list_item_script.h"
#include "foundation/lists/out_param.h"
#include "foundation/lists/sequential_generator_preconditions.h"
#include "foundation/lists/vector_script.h"
#include "foundation/lua/script_object.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/debug.h"
#include "platform/nuvex/list_item.h"
#include "platform/nuvex/sequential_generator.h"

namespace nuvex {

// Entries live in m_RealizedItems in list order. Each entry holds a data index, a header flag, a
// row made only on request, and a cached size. Positions m_HeadIndex through m_TailIndex form the
// live window, and entries outside it carry the Pending mark. A header entry has the same Index as
// the first element of its group, so for a header at element 7 the order is header 7, then item 7.
template <class T>
class SequentialItemGeneratorBase : public ISequentialGenerator, public Velora::ICollectionNotify {
 public:
  using Flag = out_param<bool>;

  // Elements reach listeners as script objects of T that the script does
  // not own: the collection's element, or a copy valid during the call.
  using Element = zentrix::SwigScriptObject;

  // Fired by Make after the row is handed to the list, also with a null item when no row could be
  // made.
  zentrix::event<void(Element data, IListItem* item)> ItemCreated;
  // Fired while the row still belongs to the list, before RemoveItem, from both GiveUp and
  // ClearRealizedItems.
  zentrix::event<void(IListItem* item)> ItemDestroyed;
  // `data` is the first element of the header's group.
  zentrix::event<void(Element data, IListItem* header)> HeaderCreated;
  // Fired at the same points as ItemDestroyed, for header rows.
  zentrix::event<void(IListItem* header)> HeaderDestroyed;
  // Copies of two adjacent elements; a non-zero result (the last listener's)
  // puts a group boundary between them.
  zentrix::event<void(Element first, Element second, out_param<int> result)> ScriptGroupFunction;
  // Each counts only when its listener set `handled`.
  zentrix::event<void(Flag result, Flag handled)> ExtendCanCreateHeaders;
  // The written header is taken only when a listener also set `handled`; otherwise Overridden
  // returns null and no header row exists for the entry.
  zentrix::event<void(Element data, out_param<IListItem*> header, Flag handled)> ExtendInternalCreateHeader;
  // Same contract as ExtendInternalCreateHeader, for item rows; LUASequentialGenerator relies on
  // this event for every row.
  zentrix::event<void(Element data, out_param<IListItem*> item, Flag handled)> ExtendInternalCreateNode;
  // The three vector pointers address the caller's arguments and are valid only while the event
  // fires; `position` is the entry's position, not its data index. Unhandled, the header vector is
  // the size.
  zentrix::event<void(const Vector3F* area, const Vector3F* item, const Vector3F* header, int32_t position,
                      out_param<Vector3F> size, Flag handled)>
      ExtendInternalGetHeaderSize;
  // Unhandled, the item vector is the size.
  zentrix::event<void(const Vector3F* area, const Vector3F* item, const Vector3F* header, int32_t position,
                      out_param<Vector3F> size, Flag handled)>
      ExtendInternalGetItemSize;

  // Filled by the binding module that declares T for scripts.
  static inline swig_type_info* s_elementSwigType = nullptr;
  // Filled by the binding module that declares this class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

  // m_Collection starts null, so a null collection returns early in SetCollection; a non-null one
  // gets the five listeners connected.
  explicit SequentialItemGeneratorBase(Velora::ICollection<T>* collection) { SetCollection(collection); }

  // Uninitialize must run while m_pHost is still set, so that ClearRealizedItems can remove each
  // row from the list before the host is told the generator is gone.
  ~SequentialItemGeneratorBase() override {
    // A generator that goes while a list still shows it (a script let go of
    // it) takes its rows back and tells the list, which forgets it.
    if (IListHost* host = m_pHost) {
      // Clears m_pHost, which is why the host was copied into a local first.
      Uninitialize();
      host->GeneratorDestroyed();
    }
    Check(m_RealizedItems.empty(), sequential_generator::kNoEntryLeft);
    Check(m_RecycledItems.empty(), sequential_generator::kNoPooledItemLeft);
    Check(m_RecycledHeaders.empty(), sequential_generator::kNoPooledHeaderLeft);
    // A pass still posted would run on a destroyed object, and connected collection listeners
    // would call into it; this order removes both before the members go.
    CancelPass();
    Follow(nullptr);
  }
  SequentialItemGeneratorBase(const SequentialItemGeneratorBase&) = delete;
  SequentialItemGeneratorBase& operator=(const SequentialItemGeneratorBase&) = delete;

  // Zero without a collection, so RealizeFirst reports any index then.
  uint32_t GetCount() override { return m_Collection ? m_Collection->GetCount() : 0; }

  bool GetImmediateVirtualization() const { return m_ImmediateVirtualization; }
  // Turning immediate mode on gives up every pending end entry at once through VirtualizeNow.
  void SetImmediateVirtualization(bool immediate) {
    m_ImmediateVirtualization = immediate;
    if (immediate) ScheduleVirtualization();
  }
  // Hints nest: while the count is above zero ScheduleVirtualization posts nothing, and the last
  // End posts the pass that was held back.
  void BeginDelayVirtualization() override { ++m_HintDelayVirtualization; }
  void EndDelayVirtualization() override {
    // An End without a Begin is reported and ignored, so the count never goes below zero.
    if (!Check(m_HintDelayVirtualization > 0, sequential_generator::kDelayHintOpen)) return;
    if (--m_HintDelayVirtualization == 0) ScheduleVirtualization();
  }
  uint32_t GetVirtualizationMargin() const { return m_VirtualizationMargin; }
  // VirtualizationPass uses half of it: with the default 10, a slice past 20 ms goes on while more
  // than 5 entries lie before the head or from the tail to the end.
  void SetVirtualizationMargin(uint32_t margin) { m_VirtualizationMargin = margin; }
  uint32_t GetVirtualizationDelay() const { return m_VirtualizationDelay; }
  // Milliseconds since the last UnrealizeHead or UnrealizeTail before a pass removes anything.
  void SetVirtualizationDelay(uint32_t milliseconds) { m_VirtualizationDelay = milliseconds; }

  bool IsInitialized() const override { return m_Initialized; }

  // Null arguments are reported but stored anyway. The owner id groups the passes this generator
  // posts so that CancelPass can withdraw them.
  void Initialize(IListHost* pHost, GLESStage* pPlatform, Library* pLibrary) override {
    // A second Initialize without Uninitialize is reported; the rows go back and a previous,
    // different host is told it lost the generator before the new one is taken.
    if (!Check(!m_Initialized, sequential_generator::kNotYetInitialized)) LeaveHost(pHost);
    Check(pHost != nullptr, sequential_generator::kHostGiven);
    Check(pPlatform != nullptr, sequential_generator::kPlatformGiven);
    Check(pLibrary != nullptr, sequential_generator::kLibraryGiven);
    m_pHost = pHost;
    m_pPlatform = pPlatform;
    m_pLibrary = pLibrary;
    // Without a dispatcher instance the previous owner id, initially -1, stays.
    if (::Dispatcher* dispatcher = ::Dispatcher::TryInstance()) m_OwnerId = dispatcher->NewOwnerId();
    m_Initialized = true;
  }

  // Called when not initialized, this is reported and still runs. Rows are cleared before m_pHost
  // is nulled, so each one leaves the list.
  void Uninitialize() override {
    Check(m_Initialized, sequential_generator::kInitialized);
    ClearRealizedItems();
    CancelPass();
    m_pHost = nullptr;
    m_pPlatform = nullptr;
    m_pLibrary = nullptr;
    m_Initialized = false;
  }

  // Drops every entry and pooled row, then starts over with one entry that is both head and tail.
  // For example, with Index 5 and a grouping listener that separates 4 from 5, the entry is the
  // header of 5, and RealizeNext then adds the item of 5. An out-of-range index is reported and
  // still pushed; a negative one becomes a large unsigned value and is reported too.
  void RealizeFirst(int32_t Index) override {
    Check(static_cast<uint32_t>(Index) < GetCount(), sequential_generator::kFirstInRange);
    ClearRealizedItems();
    // Element 0 always opens a group, so it needs no grouping test.
    const bool header = CanCreateHeaders() && (Index == 0 || GroupTest(Index));
    m_RealizedItems.push_back(Entry{Index, header});
    m_HeadIndex = 0;
    m_TailIndex = 0;
  }

  // Looks at the head, not the front, because RealizePrevious first revives pending entries before
  // the head. Element 0's item entry still has its header to come while headers are enabled.
  bool CanRealizePrevious() override {
    if (m_RealizedItems.empty()) return false;
    const Entry& head = m_RealizedItems[static_cast<size_t>(m_HeadIndex)];
    return head.Index > 0 || (!head.IsHeader && CanCreateHeaders());
  }

  // The last element's header is followed by its item, so only the item entry of the last element
  // ends the list.
  bool CanRealizeNext() override {
    if (m_RealizedItems.empty()) return false;
    const Entry& tail = m_RealizedItems[static_cast<size_t>(m_TailIndex)];
    return static_cast<uint32_t>(tail.Index + 1) != GetCount() || tail.IsHeader;
  }

  // Reviving a pending entry before the head costs nothing new: its row, if any, is still there.
  // Only at the front is an entry inserted.
  bool RealizePrevious() override {
    if (!Check(m_RealizedItems.size() != 0, sequential_generator::kEntriesBeforePrevious)) return false;
    if (m_HeadIndex > 0) {
      m_RealizedItems[static_cast<size_t>(--m_HeadIndex)].Pending = false;
      return true;
    }
    const Entry first = m_RealizedItems.front();
    const bool headers = CanCreateHeaders();
    // Nothing lies before element 0's header, nor before element 0's item when there are no
    // headers.
    if (first.Index == 0 && (first.IsHeader || !headers)) return false;
    Entry added{first.Index - 1, false};
    // If the front item opens a group, its own header comes first. For example, front item 7 with
    // a boundary between 6 and 7 gives header 7, and the next call then gives item 6.
    if (headers && !first.IsHeader && (first.Index == 0 || GroupTest(first.Index))) added = Entry{first.Index, true};
    m_RealizedItems.insert(m_RealizedItems.begin(), added);
    ++m_TailIndex;
    // Inserting at the front moves every later position by one, so the tail and the focus follow
    // while the head stays at 0.
    if (m_FocusedIndex >= 0) ++m_FocusedIndex;
    return true;
  }

  // Mirrors RealizePrevious: a pending entry after the tail is revived before anything is
  // appended.
  bool RealizeNext() override {
    if (!Check(m_RealizedItems.size() != 0, sequential_generator::kEntriesBeforeNext)) return false;
    if (m_TailIndex < static_cast<int32_t>(m_RealizedItems.size()) - 1) {
      m_RealizedItems[static_cast<size_t>(++m_TailIndex)].Pending = false;
      return true;
    }
    const Entry CurrentTail = m_RealizedItems.back();
    Check(static_cast<uint32_t>(CurrentTail.Index) < GetCount(), sequential_generator::kTailInRange);
    const bool headers = CanCreateHeaders();
    // At the last element only its header may still be followed, by its item.
    if (static_cast<uint32_t>(CurrentTail.Index + 1) == GetCount() && (!CurrentTail.IsHeader || !headers)) {
      return false;
    }
    if (!headers) {
      m_RealizedItems.push_back(Entry{CurrentTail.Index + 1, false});
    } else if (CurrentTail.IsHeader) {
      // A header is always followed by the item of its own element.
      m_RealizedItems.push_back(Entry{CurrentTail.Index, false});
    } else {
      // After an item, the next entry is the header of the next element if the two fall into
      // different groups. For example, item 3 with a boundary before 4 gives header 4, then item
      // 4.
      m_RealizedItems.push_back(Entry{CurrentTail.Index + 1, GroupTest(CurrentTail.Index, CurrentTail.Index + 1)});
    }
    ++m_TailIndex;
    return true;
  }

  // Keeps at least one live entry. The entry keeps its row until a pass removes it, so scrolling
  // back revives it cheaply.
  bool UnrealizeHead() override {
    if (m_RealizedItems.size() <= 1 || m_HeadIndex >= m_TailIndex) return false;
    m_RealizedItems[static_cast<size_t>(m_HeadIndex++)].Pending = true;
    Shrunk();
    return true;
  }

  // Same as UnrealizeHead at the other end of the window.
  bool UnrealizeTail() override {
    if (m_RealizedItems.size() <= 1 || m_HeadIndex >= m_TailIndex) return false;
    m_RealizedItems[static_cast<size_t>(m_TailIndex--)].Pending = true;
    Shrunk();
    return true;
  }

  // Unlike GiveUp, rows here are always deleted, never pooled, and the pools are emptied too, so
  // nothing survives a clear.
  void ClearRealizedItems() override {
    for (Entry& entry : m_RealizedItems) {
      if (!entry.HasItem) continue;
      if (entry.IsHeader) {
        OnHeaderDestroyed(entry.Item);
      } else {
        OnItemDestroyed(entry.Item);
      }
      if (m_pHost != nullptr) m_pHost->RemoveItem(*entry.Item);
      entry.IsHeader ? DeleteHeader(entry.Item) : DeleteItem(entry.Item);
    }
    m_RealizedItems.clear();
    // std::exchange empties the member before the deletes run, so a DeleteItem override sees an
    // empty pool.
    for (IListItem* item : std::exchange(m_RecycledItems, {})) DeleteItem(item);
    for (IListItem* header : std::exchange(m_RecycledHeaders, {})) DeleteHeader(header);
    m_FocusedIndex = -1;
    m_FocusedItem = nullptr;
    m_HeadIndex = 0;
    m_TailIndex = 0;
  }

  int32_t GetHeadIndex() const override { return m_HeadIndex; }
  int32_t GetTailIndex() const override { return m_TailIndex; }
  uint32_t GetRealizedCount() const override { return static_cast<uint32_t>(m_RealizedItems.size()); }
  // Like the accessors around it, it does not check `position`, which must be below
  // GetRealizedCount.
  int32_t GetRealizedDataIndex(uint32_t position) const override { return m_RealizedItems[position].Index; }
  bool IsRealizedHeader(uint32_t position) const override { return m_RealizedItems[position].IsHeader; }
  bool IsRealizedPending(uint32_t position) const { return m_RealizedItems[position].Pending; }
  // Marks the entry as waiting to be given up, or takes the mark away.
  void SetRealizedEntryPending(uint32_t position, bool pending) { m_RealizedItems[position].Pending = pending; }
  // Asking for a row makes it, running the creation events, which may change the entries.
  IListItem* GetRealizedItem(uint32_t position) override { return GetOrCreateRealizedItem(position); }

  // Any node inside a row counts: it is first mapped to the row node directly under the host's
  // container, then matched by a linear search. Returns -1 when there is no host, when the node
  // lies outside the container, or when no entry holds that row.
  int32_t GetRealizedIndexOfNode(Asset* node) const {
    Asset* row = FindListItemNode(node);
    if (row == nullptr) return -1;
    for (size_t position = 0; position < m_RealizedItems.size(); ++position) {
      if (m_RealizedItems[position].Node == row) return static_cast<int32_t>(position);
    }
    return -1;
  }
  IListItem* GetRealizedItemOfNode(Asset* node) const {
    const int32_t position = GetRealizedIndexOfNode(node);
    return position < 0 ? nullptr : m_RealizedItems[static_cast<size_t>(position)].Item;
  }

  // Once computed, the cached size is returned and the vectors passed in are ignored until
  // InvalidateRealizedItemSize.
  Vector3F GetRealizedItemSize(uint32_t position, const Vector3F& area, const Vector3F& item,
                               const Vector3F& header) override {
    Entry& entry = m_RealizedItems[position];
    if (!entry.SizeValid) {
      const auto at = static_cast<int32_t>(position);
      entry.Size =
          entry.IsHeader ? InternalGetHeaderSize(area, item, header, at) : InternalGetItemSize(area, item, header, at);
      entry.SizeValid = true;
    }
    return entry.Size;
  }
  void InvalidateRealizedItemSize(uint32_t position) {
    m_RealizedItems[position].Size = Vector3F{};
    m_RealizedItems[position].SizeValid = false;
  }

  // Out-of-range or unchanged positions are ignored; -1 clears the focus. The row is made if
  // needed so it can be shown selected. If no row comes, the position stays focused, and
  // GetOrCreateRealizedItem selects the row once one is made.
  void SetFocusedIndex(int32_t position) {
    if (position < -1 || position >= static_cast<int32_t>(m_RealizedItems.size()) || position == m_FocusedIndex) {
      return;
    }
    LoseFocus();
    m_FocusedIndex = position;
    if (position < 0) return;
    // May run creation events.
    m_FocusedItem = GetRealizedItem(static_cast<uint32_t>(position));
    if (m_FocusedItem != nullptr) m_FocusedItem->SetSelected(true);
  }
  // A node outside every realized row leaves the focus as it was.
  void SetFocusedNode(Asset* node) {
    if (node == nullptr) {
      SetFocusedIndex(-1);
      return;
    }
    const int32_t position = GetRealizedIndexOfNode(node);
    if (position >= 0) SetFocusedIndex(position);
  }
  int32_t GetFocusedIndex() const { return m_FocusedIndex; }

  bool GetRecycleItems() const { return m_RecycleItems; }
  // Turning recycling off deletes the rows already pooled; turning it on pools only rows given up
  // from then on.
  void SetRecycleItems(bool recycle) {
    m_RecycleItems = recycle;
    if (!recycle) {
      for (IListItem* item : std::exchange(m_RecycledItems, {})) DeleteItem(item);
    }
  }
  bool GetRecycleHeaders() const { return m_RecycleHeaders; }
  void SetRecycleHeaders(bool recycle) {
    m_RecycleHeaders = recycle;
    if (!recycle) {
      for (IListItem* header : std::exchange(m_RecycledHeaders, {})) DeleteHeader(header);
    }
  }

  // The generator as a script object of its own class, which the script
  // does not own; each class that scripts make answers its own.
  virtual zentrix::SwigScriptObject CreateScriptObject() { return {s_pvSwigType, this, false}; }

  // Passing the bound collection again does nothing. A different one rebinds the listeners and
  // drops every entry, without telling the list.
  void SetCollection(Velora::ICollection<T>* collection) {
    if (collection == m_Collection.get()) return;
    Follow(collection);
    ClearRealizedItems();
  }
  // The caller shares ownership through the intrusive count.
  boost::intrusive_ptr<Velora::ICollection<T>> GetCollection() const { return m_Collection; }

  // The element of the entry; for a header, the first element of its group.
  T* GetDataByRealizedIndex(uint32_t position) {
    // A header's Index is the first element of its group, so both kinds of entry use the same
    // lookup; null without a collection.
    return m_Collection ? m_Collection->GetItem(static_cast<uint32_t>(m_RealizedItems[position].Index)) : nullptr;
  }

  // ExtendCanCreateHeaders fires on each call, before the group function is checked, and many
  // paths call this repeatedly.
  bool CanCreateHeaders() { return InternalCanCreateHeaders() && HasGroupFunction(); }
  bool HasGroupFunction() const { return ScriptGroupFunction.GetCount() > 0; }

 protected:
  // Index is the element's position in the collection; Node caches the row's asset for lookups by
  // node; Pending marks entries outside the window that a pass may remove.
  struct Entry {
    Entry(int32_t index, bool header) : Index(index), IsHeader(header) {}
    int32_t Index;
    IListItem* Item = nullptr;
    Asset* Node = nullptr;
    bool HasItem = false;
    bool IsHeader;
    bool SizeValid = false;
    Vector3F Size{};
    bool Pending = false;
  };

  // Both flags start false and listeners share them, so the last writer wins; the result counts
  // only with `handled`.
  virtual bool InternalCanCreateHeaders() {
    bool result = false;
    bool handled = false;
    ExtendCanCreateHeaders.Fire(Flag(result), Flag(handled));
    return handled && result;
  }
  virtual IListItem* InternalCreateNode(T* data) { return Overridden(ExtendInternalCreateNode, data); }
  virtual IListItem* InternalCreateHeader(T* data) { return Overridden(ExtendInternalCreateHeader, data); }
  virtual Vector3F InternalGetHeaderSize(const Vector3F& area, const Vector3F& item, const Vector3F& header,
                                         int32_t position) {
    // `header` is passed twice: once to listeners, once as the fallback.
    return Measured(ExtendInternalGetHeaderSize, area, item, header, position, header);
  }
  virtual Vector3F InternalGetItemSize(const Vector3F& area, const Vector3F& item, const Vector3F& header,
                                       int32_t position) {
    // `item` serves as the fallback here.
    return Measured(ExtendInternalGetItemSize, area, item, header, position, item);
  }
  // A row for an item entry: the most recently pooled one when recycling,
  // else InternalCreateNode's; handed to the list (when there is a row) and
  // announced (also when there is none, so that the next request tries
  // again). CreateHeader is the same for header entries.
  virtual IListItem* CreateItem(T* data) { return Make(data, m_RecycleItems, m_RecycledItems, false); }
  virtual IListItem* CreateHeader(T* data) { return Make(data, m_RecycleHeaders, m_RecycledHeaders, true); }
  // Announces the row's end, takes the focus from it and the row from the
  // list, then pools it when recycling, else deletes it.
  virtual void DestroyItem(IListItem* item) { GiveUp(item, false); }
  virtual void DestroyHeader(IListItem* header) { GiveUp(header, true); }
  // Every row the generator releases ends here or in DeleteHeader, whether it was pooled first or
  // not.
  virtual void DeleteItem(IListItem* item) { delete item; }
  virtual void DeleteHeader(IListItem* header) { delete header; }
  // `data` may be null when the generator has no collection; listeners get it without ownership.
  virtual void OnItemCreated(T* data, IListItem* item) { ItemCreated.Fire(ElementOf(data), item); }
  virtual void OnHeaderCreated(T* data, IListItem* header) { HeaderCreated.Fire(ElementOf(data), header); }
  virtual void OnItemDestroyed(IListItem* item) { ItemDestroyed.Fire(item); }
  virtual void OnHeaderDestroyed(IListItem* header) { HeaderDestroyed.Fire(header); }

  IListHost* Host() const { return m_pHost; }
  // The host's container node, whose context new rows take; null while the
  // generator serves no list.
  const Asset* ItemContainer() const { return m_pHost != nullptr ? &m_pHost->GetItemContainer() : nullptr; }

 private:
  // Given to a second list while a first still shows it: the first list
  // forgets it, or it would go on driving a generator that left it.
  void LeaveHost(IListHost* next) {
    // Read before Uninitialize clears it; when the same host initializes again it is not told the
    // generator was destroyed.
    IListHost* previous = m_pHost;
    Uninitialize();
    if (previous != nullptr && previous != next) previous->GeneratorDestroyed();
  }

  using MakeEvent = zentrix::event<void(Element, out_param<IListItem*>, Flag)>;
  using SizeEvent =
      zentrix::event<void(const Vector3F*, const Vector3F*, const Vector3F*, int32_t, out_param<Vector3F>, Flag)>;

  // What the listeners made; null when none handled the request.
  IListItem* Overridden(MakeEvent& event, T* data) {
    // Listeners write into `made` and `handled` through out_param, whose pointers are valid only
    // during Fire.
    IListItem* made = nullptr;
    bool handled = false;
    event.Fire(ElementOf(data), out_param<IListItem*>(made), Flag(handled));
    return handled ? made : nullptr;
  }
  // What the listeners measured; `fallback` when none handled the request.
  static Vector3F Measured(SizeEvent& event, const Vector3F& area, const Vector3F& item, const Vector3F& header,
                           int32_t position, const Vector3F& fallback) {
    Vector3F size{};
    bool handled = false;
    event.Fire(&area, &item, &header, position, out_param<Vector3F>(size), Flag(handled));
    return handled ? size : fallback;
  }

  // Only reports, then returns the condition, so callers decide whether to go on.
  static bool Check(bool holds, const sequential_generator::Precondition& broken) {
    if (!holds) Debug::AssertFailure(broken.text, sequential_generator::kHeader, broken.line);
    return holds;
  }

  // The grouping test of element i against its predecessor.
  bool GroupTest(int32_t index) { return GroupTest(index, index - 1); }
  // Listeners get copies, so whatever they change stays out of the collection's elements. The
  // order is (later, earlier): GroupTest(5) compares 5 with 4. A missing element gives no
  // boundary; a missing group function is reported and gives none.
  bool GroupTest(int32_t first, int32_t second) {
    if (!Check(HasGroupFunction(), sequential_generator::kGroupFunctionSet)) return false;
    T* a = m_Collection->GetItem(static_cast<uint32_t>(first));
    T* b = m_Collection->GetItem(static_cast<uint32_t>(second));
    if (a == nullptr || b == nullptr) return false;
    T copyOfA(*a);
    T copyOfB(*b);
    int result = 0;
    ScriptGroupFunction.Fire(ElementOf(&copyOfA), ElementOf(&copyOfB), out_param<int>(result));
    return result != 0;
  }

  IListItem* GetOrCreateRealizedItem(uint32_t position) {
    Entry& entry = m_RealizedItems[position];
    if (entry.HasItem) return entry.Item;
    T* data = m_Collection ? m_Collection->GetItem(static_cast<uint32_t>(entry.Index)) : nullptr;
    IListItem* item = entry.IsHeader ? CreateHeader(data) : CreateItem(data);
    // The events above may have changed the entries: find the position anew.
    Entry& made = m_RealizedItems[position];
    made.Item = item;
    made.Node = item != nullptr ? &item->GetAsset() : nullptr;
    made.HasItem = item != nullptr;
    // Restores the selection when the focused position had no row at the time it got the focus.
    if (item != nullptr && static_cast<int32_t>(position) == m_FocusedIndex) {
      m_FocusedItem = item;
      item->SetSelected(true);
    }
    return item;
  }

  // A pooled row is reused for any data, with no creation event beyond ItemCreated or
  // HeaderCreated, whose listeners must bind it anew. The pool is last in, first out.
  IListItem* Make(T* data, bool recycle, std::vector<IListItem*>& pool, bool header) {
    IListItem* item = nullptr;
    if (recycle && !pool.empty()) {
      item = pool.back();
      pool.pop_back();
    } else {
      item = header ? InternalCreateHeader(data) : InternalCreateNode(data);
    }
    // A null row is not added to the list but is still announced.
    if (item != nullptr && m_pHost != nullptr) m_pHost->AddItem(*item);
    header ? OnHeaderCreated(data, item) : OnItemCreated(data, item);
    return item;
  }

  // The entry stays in place with no row, so a later request can make one again.
  void DestroyRealizedItem(size_t position) {
    Entry& entry = m_RealizedItems[position];
    if (!entry.HasItem) return;
    entry.IsHeader ? DestroyHeader(entry.Item) : DestroyItem(entry.Item);
    entry.Item = nullptr;
    entry.Node = nullptr;
    entry.HasItem = false;
  }

  // The event fires while the row is still in the list and still selected.
  void GiveUp(IListItem* item, bool header) {
    header ? OnHeaderDestroyed(item) : OnItemDestroyed(item);
    // Losing focus before pooling keeps a selected row out of the pool.
    if (item == m_FocusedItem) LoseFocus();
    if (m_pHost != nullptr) m_pHost->RemoveItem(*item);
    const bool recycle = header ? m_RecycleHeaders : m_RecycleItems;
    if (recycle) {
      (header ? m_RecycledHeaders : m_RecycledItems).push_back(item);
    } else {
      header ? DeleteHeader(item) : DeleteItem(item);
    }
  }

  // Neither the script nor the wrapper owns `data`.
  static Element ElementOf(T* data) { return Element{s_elementSwigType, data, false}; }

  void LoseFocus() {
    if (m_FocusedItem != nullptr) m_FocusedItem->SetSelected(false);
    m_FocusedItem = nullptr;
  }

  // Returns the ancestor, or the node itself, whose parent is the container. For example, a label
  // inside row R under container C gives R. The container itself, or a node outside it, gives
  // null.
  Asset* FindListItemNode(Asset* node) const {
    if (node == nullptr || m_pHost == nullptr) return nullptr;
    Asset* container = &m_pHost->GetItemContainer();
    // `node` trails one step behind `parent`, so when `parent` reaches the container, `node` is
    // its direct child.
    for (Asset* parent = node->GetParent(); parent != nullptr; node = parent, parent = parent->GetParent()) {
      if (parent == container) return node;
    }
    return nullptr;
  }

  void Shrunk() {
    m_LastShrinkTime = GetTickCount();
    ScheduleVirtualization();
  }

  // At most one pass is posted at a time, and none while delay hints are open. m_PassPosted
  // records whether posting succeeded.
  void ScheduleVirtualization() {
    if (m_ImmediateVirtualization) {
      VirtualizeNow();
      return;
    }
    // An open hint defers the pass; EndDelayVirtualization schedules it.
    if (m_PassPosted || m_HintDelayVirtualization != 0) return;
    m_PassPosted = ::Dispatcher::Post(m_OwnerId, [this] { VirtualizationPass(); });
  }

  // Runs on the dispatcher.
  void VirtualizationPass() {
    // Cleared first so that the reschedule at the end can post again.
    m_PassPosted = false;
    const DWORD start = GetTickCount();
    // Unsigned DWORD subtraction gives the right elapsed time across a tick counter wrap.
    if (start - m_LastShrinkTime > m_VirtualizationDelay) {
      const auto half = static_cast<int32_t>(m_VirtualizationMargin / 2);
      while (true) {
        // The front is tried first, then the back; each turn of the loop removes one entry.
        bool removed = m_RealizedItems.size() >= 2 && m_RealizedItems.front().Pending && RemoveFirstRealizedEntry();
        if (!removed && m_RealizedItems.size() >= 2 && m_RealizedItems.back().Pending) {
          removed = RemoveLastRealizedEntry();
        }
        if (!removed || m_RealizedItems.empty()) break;
        // Past the slice, the loop stops unless more than half the margin is left at one end. The
        // second count runs from the tail to the end inclusive: size 10, tail 3 gives 7.
        if (GetTickCount() - start >= kSliceMilliseconds &&
            !(m_HeadIndex > half || static_cast<int32_t>(m_RealizedItems.size()) - m_TailIndex > half)) {
          break;
        }
      }
    }
    // While the delay has not passed, nothing is removed and the pass keeps reposting itself until
    // the delay is over.
    if (m_RealizedItems.size() >= 2 && (m_RealizedItems.front().Pending || m_RealizedItems.back().Pending)) {
      ScheduleVirtualization();
    }
  }

  // Only an entry before the head can go, which keeps the live window intact.
  bool RemoveFirstRealizedEntry() {
    if (m_RealizedItems.size() < 2 || m_HeadIndex <= 0 || m_TailIndex <= 0) return false;
    DestroyRealizedItem(0);
    m_RealizedItems.erase(m_RealizedItems.begin());
    // A focus at 0 was the removed entry and becomes -1; any other focus moves down one; no focus
    // ends at -1 again.
    if (m_FocusedIndex >= -1 && --m_FocusedIndex < 0) {
      m_FocusedIndex = -1;
      LoseFocus();
    }
    --m_HeadIndex;
    --m_TailIndex;
    return true;
  }

  // Only an entry after the tail can go.
  bool RemoveLastRealizedEntry() {
    if (m_RealizedItems.size() < 2 || m_TailIndex >= static_cast<int32_t>(m_RealizedItems.size()) - 1) return false;
    DestroyRealizedItem(m_RealizedItems.size() - 1);
    m_RealizedItems.pop_back();
    // A focus on the popped entry falls outside the new size and is cleared.
    if (m_FocusedIndex >= static_cast<int32_t>(m_RealizedItems.size())) {
      m_FocusedIndex = -1;
      LoseFocus();
    }
    return true;
  }

  // Called from SetImmediateVirtualization, ScheduleVirtualization and AdjustForRemoved. The
  // checks after the loops report when pending entries remain at either end, for example a pending
  // entry left in the middle of the window.
  void VirtualizeNow() {
    CancelPass();
    while (m_RealizedItems.size() > 1 && m_RealizedItems.front().Pending && RemoveFirstRealizedEntry()) {
    }
    while (m_RealizedItems.size() > 1 && m_RealizedItems.back().Pending && RemoveLastRealizedEntry()) {
    }
    // Only reports; the call carries on.
    Check(m_RealizedItems.size() > 0, sequential_generator::kEntryLeftAfterVirtualizing);
    Check(m_HeadIndex == 0, sequential_generator::kHeadFirstAfterVirtualizing);
    Check(m_TailIndex == static_cast<int32_t>(m_RealizedItems.size()) - 1,
          sequential_generator::kTailLastAfterVirtualizing);
  }

  // Cancel withdraws the work posted under this owner id; in this code that is only the pass.
  void CancelPass() {
    if (!m_PassPosted) return;
    m_PassPosted = false;
    // Without a dispatcher nothing can be withdrawn; the flag is already clear.
    if (::Dispatcher* dispatcher = ::Dispatcher::TryInstance()) dispatcher->Cancel(m_OwnerId);
  }

  // Moves the five listeners from the bound collection to `collection`.
  void Follow(Velora::ICollection<T>* collection) {
    // Method pointers must match the ones connected in the branch below for Disconnect to find
    // them.
    if (m_Collection) {
      m_Collection->ItemsAdded.Disconnect(this, &SequentialItemGeneratorBase::OnItemsAdded);
      m_Collection->ItemsRemoved.Disconnect(this, &SequentialItemGeneratorBase::OnItemsRemoved);
      m_Collection->ItemsReplaced.Disconnect(this, &SequentialItemGeneratorBase::OnItemsReplaced);
      m_Collection->ItemsMoved.Disconnect(this, &SequentialItemGeneratorBase::OnItemsMoved);
      m_Collection->CollectionReset.Disconnect(this, &SequentialItemGeneratorBase::OnCollectionReset);
    }
    m_Collection.reset(collection);
    if (m_Collection) {
      m_Collection->ItemsAdded.Connect(this, &SequentialItemGeneratorBase::OnItemsAdded);
      m_Collection->ItemsRemoved.Connect(this, &SequentialItemGeneratorBase::OnItemsRemoved);
      m_Collection->ItemsReplaced.Connect(this, &SequentialItemGeneratorBase::OnItemsReplaced);
      m_Collection->ItemsMoved.Connect(this, &SequentialItemGeneratorBase::OnItemsMoved);
      m_Collection->CollectionReset.Connect(this, &SequentialItemGeneratorBase::OnCollectionReset);
    }
  }

  // Erases the entry at `at` and gives its header or item up.
  typename std::vector<Entry>::iterator EraseEntry(typename std::vector<Entry>::iterator at) {
    if (at->HasItem) at->IsHeader ? DestroyHeader(at->Item) : DestroyItem(at->Item);
    return m_RealizedItems.erase(at);
  }

  // The entries follow first, so the generator's own listeners and the list both see entries that
  // match the collection.
  void OnItemsAdded(uint32_t start, uint32_t count) {
    if (!m_RealizedItems.empty()) AdjustForAdded(static_cast<int32_t>(start), static_cast<int32_t>(count));
    ItemsAdded.Fire(start, count);
    if (m_pHost != nullptr) m_pHost->ItemsAdded(start, count);
  }

  // Three cases. New elements inside the realized span get entries; a span entirely after `start`
  // shifts; a span entirely before it is untouched.
  void AdjustForAdded(int32_t start, int32_t count) {
    const bool headers = CanCreateHeaders();
    // Inside the span, entries at or after `start` shift by `count`. For example, items 2, 3, 4
    // with 2 elements added at 3 give items 2, 3, 4, 5, 6, where 3 and 4 are new.
    if (m_RealizedItems.front().Index < start && m_RealizedItems.back().Index >= start) {
      int32_t before = 0;
      auto insertAt = m_RealizedItems.end();
      for (auto it = m_RealizedItems.begin(); it != m_RealizedItems.end(); ++it) {
        if (it->Index < start) {
          ++before;
          continue;
        }
        if (insertAt == m_RealizedItems.end()) insertAt = it;
        it->Index += count;
      }
      std::vector<Entry> added;
      // Each new element gets its item, preceded by a header when it starts a group; for `start`
      // the predecessor is a realized element.
      for (int32_t i = start; i < start + count; ++i) {
        if (headers && GroupTest(i)) added.emplace_back(i, true);
        added.emplace_back(i, false);
      }
      auto next =
          m_RealizedItems.insert(insertAt, added.begin(), added.end()) + static_cast<std::ptrdiff_t>(added.size());
      auto net = static_cast<int32_t>(added.size());
      if (headers) {
        // The entry after the new ones is the first shifted one, since the back's Index was at
        // least `start`. Its header is added or dropped to match the boundary with the last new
        // element.
        const bool boundary = GroupTest(start + count - 1, start + count);
        if (boundary && !next->IsHeader) {
          m_RealizedItems.insert(next, Entry{start + count, true});
          ++net;
        } else if (!boundary && next->IsHeader) {
          EraseEntry(next);
          --net;
        }
      }
      // A window at or after the insertion point moves past the new entries, which are net in
      // number.
      if (m_HeadIndex >= before) m_HeadIndex += net;
      if (m_TailIndex >= before) m_TailIndex += net;
      // Entries inserted right before the head (or after the tail) lie
      // outside the live window: they wait to be given up like the others
      // there, instead of staying unmarked where no pass looks for them.
      for (size_t p = 0; p < m_RealizedItems.size(); ++p) {
        const auto at = static_cast<int32_t>(p);
        m_RealizedItems[p].Pending = at < m_HeadIndex || at > m_TailIndex;
      }
    } else if (m_RealizedItems.front().Index >= start) {
      // All entries shift. If the element just after the new ones had a header that no longer
      // marks a boundary with its new predecessor, that header goes, and the positions after it
      // move back by one.
      for (Entry& entry : m_RealizedItems) entry.Index += count;
      Entry& first = m_RealizedItems.front();
      if (headers && start + count == first.Index && first.IsHeader && !GroupTest(first.Index)) {
        EraseEntry(m_RealizedItems.begin());
        --m_TailIndex;
        if (m_HeadIndex > 0) --m_HeadIndex;
      }
    }
  }

  // Entries follow first, as in OnItemsAdded.
  void OnItemsRemoved(uint32_t start, uint32_t count) {
    if (!m_RealizedItems.empty()) AdjustForRemoved(static_cast<int32_t>(start), static_cast<int32_t>(count));
    ItemsRemoved.Fire(start, count);
    if (m_pHost != nullptr) m_pHost->ItemsRemoved(start, count);
  }

  // Works only on the live window: pending entries are given up first, so that afterwards every
  // entry is live.
  void AdjustForRemoved(int32_t start, int32_t count) {
    // Gives up pending end entries, so the head is 0 and the tail is last before anything is
    // erased.
    VirtualizeNow();
    Check(m_HeadIndex == 0, sequential_generator::kHeadFirstBeforeRemoving);
    Check(m_TailIndex == static_cast<int32_t>(m_RealizedItems.size()) - 1,
          sequential_generator::kTailLastBeforeRemoving);
    // Positions, not iterators: erasing moves the end.
    size_t following = m_RealizedItems.size();
    bool found = false;
    for (size_t p = 0; p < m_RealizedItems.size();) {
      Entry& entry = m_RealizedItems[p];
      if (entry.Index >= start && entry.Index < start + count) {
        EraseEntry(m_RealizedItems.begin() + static_cast<std::ptrdiff_t>(p));
        continue;
      }
      if (entry.Index >= start + count) {
        auto It = &entry;
        It->Index -= count;
        Check(static_cast<uint32_t>(It->Index) < GetCount(), sequential_generator::kMovedEntryInRange);
        if (!found) following = p;
        found = true;
      }
      ++p;
    }
    // `following` is the first entry that survived after the removed range. If it is not the
    // front, its header is added or dropped to match its new predecessor. For example, items 2
    // through 6 minus 3 elements at 3 leave items 2 and 3, with `following` at 1.
    if (found && following > 0 && CanCreateHeaders()) {
      const auto at = m_RealizedItems.begin() + static_cast<std::ptrdiff_t>(following);
      const bool boundary = GroupTest(at->Index);
      if (boundary && !at->IsHeader) {
        m_RealizedItems.insert(at, Entry{at->Index, true});
      } else if (!boundary && at->IsHeader) {
        EraseEntry(at);
      }
    }
    // The window is rebuilt from the marks. After VirtualizeNow usually none remain, giving head 0
    // and the tail at the last entry; an empty list gives 0 and 0.
    int32_t leading = 0;
    while (leading < static_cast<int32_t>(m_RealizedItems.size()) &&
           m_RealizedItems[static_cast<size_t>(leading)].Pending) {
      ++leading;
    }
    int32_t trailing = 0;
    while (trailing < static_cast<int32_t>(m_RealizedItems.size()) - leading &&
           m_RealizedItems[m_RealizedItems.size() - 1 - static_cast<size_t>(trailing)].Pending) {
      ++trailing;
    }
    m_HeadIndex = leading;
    m_TailIndex = m_RealizedItems.empty() ? 0 : static_cast<int32_t>(m_RealizedItems.size()) - 1 - trailing;
  }

  // Replaced or moved elements are not followed entry by entry: every row goes, and the list
  // realizes again.
  void OnItemsReplaced(uint32_t start, uint32_t count) {
    ClearRealizedItems();
    ItemsReplaced.Fire(start, count);
    if (m_pHost != nullptr) m_pHost->ItemsReplaced(start, count);
  }
  void OnItemsMoved(uint32_t from, uint32_t to, uint32_t count) {
    ClearRealizedItems();
    ItemsMoved.Fire(from, to, count);
    if (m_pHost != nullptr) m_pHost->ItemsMoved(from, to, count);
  }
  void OnCollectionReset() {
    ClearRealizedItems();
    CollectionReset.Fire();
    if (m_pHost != nullptr) m_pHost->CollectionReset();
  }

  // The time a pass spends before the margin test can end it.
  static constexpr DWORD kSliceMilliseconds = 20;

  bool m_Initialized = false;
  boost::intrusive_ptr<Velora::ICollection<T>> m_Collection;
  // Positions into this vector are what head, tail, focus and the list's position arguments refer
  // to.
  std::vector<Entry> m_RealizedItems;
  // Most recently pooled last.
  std::vector<IListItem*> m_RecycledHeaders;
  // Filled by GiveUp only while recycling is on; emptied by ClearRealizedItems and by turning
  // recycling off.
  std::vector<IListItem*> m_RecycledItems;
  IListHost* m_pHost = nullptr;
  GLESStage* m_pPlatform = nullptr;
  Library* m_pLibrary = nullptr;
  // Head and tail are positions into m_RealizedItems; with entries present, 0 <= head <= tail <
  // size.
  int32_t m_HeadIndex = 0;
  int32_t m_TailIndex = 0;
  // The focused entry's position, or -1, kept in step with insertions and removals at the front.
  int32_t m_FocusedIndex = -1;
  // The row shown selected, or null while the focused entry has no row.
  IListItem* m_FocusedItem = nullptr;
  bool m_RecycleItems = false;
  bool m_RecycleHeaders = false;
  // -1 until Initialize finds a dispatcher.
  int32_t m_OwnerId = -1;
  bool m_PassPosted = false;
  // Tick count of the last UnrealizeHead or UnrealizeTail, compared against m_VirtualizationDelay.
  DWORD m_LastShrinkTime = 0;
  // Open BeginDelayVirtualization calls minus the matching ends.
  int32_t m_HintDelayVirtualization = 0;
  bool m_ImmediateVirtualization = false;
  // Only half of it is used, as a count of entries at one end.
  uint32_t m_VirtualizationMargin = 10;
  // In milliseconds.
  uint32_t m_VirtualizationDelay = 1000;
};

}  // namespace nuvex
