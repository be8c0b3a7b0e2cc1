#include "platform/nuvex/list_control.h"

#include "platform/nuvex/list_item.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

swig_type_info* ListControl::s_pvSwigType = nullptr;

ListControl::ListControl(uint32_t rows) : rows_(rows) {}

ListControl::~ListControl() { SetGenerator(nullptr, nullptr, nullptr, nullptr); }

void ListControl::SetGenerator(IGenerator* generator, IItemGenerator* items, GLESStage* stage, Library* library) {
  if (generator_ != nullptr) generator_->Detach();
  generator_ = generator;
  items_ = items;
  if (generator_ == nullptr) return;
  generator_->Attach(this, stage, library);
  Layout();
}

void ListControl::SetFirst(uint32_t first) {
  if (first == first_) return;
  first_ = first;
  Layout();
}

int32_t ListControl::GetSelectedIndex() const { return items_ == nullptr ? -1 : items_->GetSelectedIndex(); }

void ListControl::SetSelectedIndex(int32_t index) {
  if (items_ != nullptr) items_->SetSelectedIndex(index);
}

void ListControl::Layout() {
  dirty_ = false;
  if (generator_ == nullptr) return;
  const uint32_t count = generator_->GetCount();
  const uint32_t end = first_ + rows_ < count ? first_ + rows_ : count;
  // Rows that left the view go first, so that a recycled row can come back.
  for (const auto& [index, row] : RealizedRows()) {
    if (index < first_ || index >= end) items_->Unrealize(index);
  }
  for (uint32_t index = first_; index < end; ++index) items_->Realize(index, nullptr);
}

std::vector<std::pair<uint32_t, IListItem*>> ListControl::RealizedRows() const {
  std::vector<std::pair<uint32_t, IListItem*>> rows;
  if (generator_ == nullptr) return rows;
  const uint32_t count = generator_->GetCount();
  for (uint32_t index = 0; index < count; ++index) {
    if (IListItem* row = items_->GetRealizedItem(static_cast<int32_t>(index))) rows.emplace_back(index, row);
  }
  return rows;
}

void ListControl::AddItem(IListItem& item) { Attach(item.GetAsset()); }

void ListControl::RemoveItem(IListItem& item) { item.GetAsset().Detach(); }

void ListControl::GeneratorDestroyed() {
  generator_ = nullptr;
  items_ = nullptr;
}

void ListControl::Update(uint64_t frame) {
  Component::Update(frame);
  if (dirty_) Layout();
}

void ListControl::Changed() {
  dirty_ = true;
  if (Movie* movie = GetMovie()) movie->UpdateReset();
}

}  // namespace nuvex
