// A query result that is a snapshot: the items a Select made, owned by the
// result and deleted with it. It never changes, so it fires no collection
// event and never QueryOutDated.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/common/database/query_result.h"

namespace Velora {

template <class T>
class SimplePtrQueryResult : public database::IQueryResult<T>, public std::vector<T*> {
 public:
  SimplePtrQueryResult() = default;
  SimplePtrQueryResult(const SimplePtrQueryResult&) = delete;
  SimplePtrQueryResult& operator=(const SimplePtrQueryResult&) = delete;
  ~SimplePtrQueryResult() override {
    for (T* item : *this) delete item;
  }

  // Takes the item over.
  void Append(std::unique_ptr<T> item) {
    this->reserve(this->size() + 1);
    this->push_back(item.release());
  }

  uint32_t GetCount() override { return static_cast<uint32_t>(this->size()); }
  T* GetItem(uint32_t index) override { return index < this->size() ? (*this)[index] : nullptr; }
};

}  // namespace Velora
