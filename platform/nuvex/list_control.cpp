/*
 * Drives the list's rows through whichever generator is attached: a plain generator realizes and
 * unrealizes rows by index around the window from first_ to first_ + rows_, and a sequential one
 * works through its head and tail positions. Attaching either kind lets the other go, so at most
 * one of generator_ and sequential_ is set after any setter. Generator notifications only mark the
 * list dirty and ask the movie for a frame. Update then runs Layout, so several changes within one
 * frame cost one layout.
 */
#include "platform/nuvex/list_control.h"

#include <utility>

#include "platform/nuvex/list_item.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

swig_type_info* ListControl::s_pvSwigType = nullptr;

ListControl::ListControl(uint32_t rows) : rows_(rows) {}

// Goes through SetGenerator so that a plain generator is detached and a sequential one
// uninitialized while the list still exists.
ListControl::~ListControl() { SetGenerator(nullptr, nullptr, nullptr, nullptr); }

void ListControl::SetGenerator(IGenerator* generator, IItemGenerator* items, GLESStage* stage, Library* library) {
  if (generator_ != nullptr) generator_->Detach();
  // The pointer is cleared before Uninitialize runs, so the list no longer names the sequential
  // generator during or after that call.
  if (sequential_ != nullptr) std::exchange(sequential_, nullptr)->Uninitialize();
  generator_ = generator;
  items_ = items;
  // With no new generator the list keeps its scroll position and skips layout.
  if (generator_ == nullptr) return;
  generator_->Attach(this, stage, library);
  Layout();
}

void ListControl::SetSequentialGenerator(ISequentialGenerator* generator, GLESStage* stage, Library* library) {
  // Detaches any plain generator and uninitializes any earlier sequential one, so only the new one
  // stays attached.
  SetGenerator(nullptr, nullptr, nullptr, nullptr);
  sequential_ = generator;
  if (sequential_ == nullptr) return;
  sequential_->Initialize(this, stage, library);
  Layout();
}

void ListControl::SetFirst(uint32_t first) {
  if (first == first_) return;
  // The difference is taken in 64 bits so that a scroll backwards stays negative: moving first
  // from 7 to 3 gives -4, not a wrapped unsigned value.
  const int64_t by = static_cast<int64_t>(first) - first_;
  first_ = first;
  // A sequential generator with live rows is moved by the difference and keeps its realized rows;
  // without live rows there is nothing to move, so a fresh layout starts at first_.
  if (sequential_ != nullptr && sequential_->GetRealizedCount() > 0) {
    Scroll(by);
    return;
  }
  Layout();
}

int32_t ListControl::GetSelectedIndex() const { return items_ == nullptr ? -1 : items_->GetSelectedIndex(); }

void ListControl::SetSelectedIndex(int32_t index) {
  if (items_ != nullptr) items_->SetSelectedIndex(index);
}

void ListControl::Layout() {
  // Cleared first, so a change reported during this layout marks the list for another pass at the
  // next frame.
  dirty_ = false;
  if (sequential_ != nullptr) {
    LayoutSequential();
    return;
  }
  if (generator_ == nullptr) return;
  const uint32_t count = generator_->GetCount();
  // The view is clipped to the generator's count: first 10, 5 rows and 12 items give end 12, so
  // only rows 10 and 11 are realized.
  const uint32_t end = first_ + rows_ < count ? first_ + rows_ : count;
  // Rows that left the view go first, so that a recycled row can come back.
  for (const auto& [index, row] : RealizedRows()) {
    // RealizedRows hands back a copy, so this loop does not walk the generator's own rows while
    // Unrealize runs.
    if (index < first_ || index >= end) items_->Unrealize(index);
  }
  // Realize is called for every index in view, including rows that are already realized; the
  // created flag is not asked for.
  for (uint32_t index = first_; index < end; ++index) items_->Realize(index, nullptr);
}

std::vector<std::pair<uint32_t, IListItem*>> ListControl::RealizedRows() const {
  std::vector<std::pair<uint32_t, IListItem*>> rows;
  if (items_ == nullptr) return rows;
  // A captureless lambda converts to the plain function pointer that the callback type needs, and
  // the result vector travels through the void* argument.
  items_->ForEachRealized(
      [](uint32_t index, IListItem* row, void*, void* argument) {
        static_cast<std::vector<std::pair<uint32_t, IListItem*>>*>(argument)->emplace_back(index, row);
      },
      &rows);
  return rows;
}

std::vector<ListControl::SequentialRow> ListControl::SequentialRows() const {
  std::vector<SequentialRow> rows;
  if (sequential_ == nullptr || sequential_->GetRealizedCount() == 0) return rows;
  // Positions run from head to tail inclusive, and each is cast to the unsigned position that the
  // generator's accessors take.
  for (int32_t p = sequential_->GetHeadIndex(); p <= sequential_->GetTailIndex(); ++p) {
    const auto at = static_cast<uint32_t>(p);
    rows.push_back(
        {sequential_->GetRealizedDataIndex(at), sequential_->IsRealizedHeader(at), sequential_->GetRealizedItem(at)});
  }
  return rows;
}

uint32_t ListControl::LiveRows() const {
  // Reached only with a sequential generator set; head and tail are read only when rows are
  // realized, so head 3 and tail 7 give 5.
  if (sequential_->GetRealizedCount() == 0) return 0;
  return static_cast<uint32_t>(sequential_->GetTailIndex() - sequential_->GetHeadIndex() + 1);
}

void ListControl::LayoutSequential() {
  ISequentialGenerator& generator = *sequential_;
  // With nothing realized, the generator is seeded at first_ clamped to the last element: first 20
  // with 8 elements seeds at 7. An empty generator leaves the list empty.
  if (generator.GetRealizedCount() == 0) {
    const uint32_t count = generator.GetCount();
    if (count == 0) return;
    generator.RealizeFirst(static_cast<int32_t>(first_ < count ? first_ : count - 1));
  }
  // Grows after the seed first, and grows before it only when the end was reached with room left;
  // each loop also stops when a realize call fails.
  while (LiveRows() < rows_ && generator.CanRealizeNext() && generator.RealizeNext()) {
  }
  while (LiveRows() < rows_ && generator.CanRealizePrevious() && generator.RealizePrevious()) {
  }
  // The rows in view are made now.
  for (int32_t p = generator.GetHeadIndex(); p <= generator.GetTailIndex(); ++p) {
    generator.GetRealizedItem(static_cast<uint32_t>(p));
  }
}

void ListControl::Scroll(int64_t by) {
  ISequentialGenerator& generator = *sequential_;
  // Each row realized at one end is paid for by unrealizing one at the other, so the live count
  // holds: scrolling by 2 turns positions 5..9 into 7..11. Scrolling stops early at the
  // generator's ends, and LayoutSequential then refills any room left.
  for (; by > 0 && generator.CanRealizeNext() && generator.RealizeNext(); --by) generator.UnrealizeHead();
  for (; by < 0 && generator.CanRealizePrevious() && generator.RealizePrevious(); ++by) generator.UnrealizeTail();
  LayoutSequential();
}

// The row's asset becomes a child of the list, which GetItemContainer names as the rows'
// container.
void ListControl::AddItem(IListItem& item) { Attach(item.GetAsset()); }

void ListControl::RemoveItem(IListItem& item) { item.GetAsset().Detach(); }

// Only forgets the pointers: the generator is going away, so neither Detach nor Uninitialize is
// called on it.
void ListControl::GeneratorDestroyed() {
  generator_ = nullptr;
  items_ = nullptr;
  sequential_ = nullptr;
}

void ListControl::Update(uint64_t frame) {
  // The base update runs first, then any pending layout runs once, however many changes came in.
  Component::Update(frame);
  if (dirty_) Layout();
}

void ListControl::Changed() {
  dirty_ = true;
  // Outside a movie only the flag is set, and the layout waits for a frame that something else
  // asks for.
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

}  // namespace nuvex
