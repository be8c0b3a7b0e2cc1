// The collections the music database hands out: a snapshot over shared
// items, so that an item stays valid after the database replaces its lists.
// It never changes once handed out and never fires QueryOutDated.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/common/database/query_result.h"

namespace Velora::database {

template <class T>
class MusicQueryResult : public IQueryResult<T> {
 public:
  void Append(std::shared_ptr<T> item) { items_.push_back(std::move(item)); }

  uint32_t GetCount() override { return static_cast<uint32_t>(items_.size()); }
  T* GetItem(uint32_t index) override { return index < items_.size() ? items_[index].get() : nullptr; }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

}  // namespace Velora::database
