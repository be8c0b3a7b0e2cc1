/*
 * Keeps one open handle's cursor over a volume database: which list holds the current record (the
 * whole order or the last value seek's matches) and its index there. Seeks fill a list through
 * VolumeFile and land on an index. Read walks that list and drops records the file no longer
 * holds. Write clears both lists so the next seek reads them again. Delete takes a record out of
 * both lists while keeping the same current record.
 */
#include "platform/cedb/property_database.h"

#include <algorithm>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace cedb {
namespace {

CEOID None(DWORD error) {
  SetLastError(error);
  return 0;
}

// Equal only when both spans have the same length and each pair has the same property and value;
// flags are not compared.
bool SameValues(std::span<const pim::CEPROPVAL> a, std::span<const pim::CEPROPVAL> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const pim::CEPROPVAL& x, const pim::CEPROPVAL& y) {
    return x.propid == y.propid && x.value == y.value;
  });
}

}  // namespace

// Reads the whole order at most once until Write clears orderRead_; with no sort order it is the
// records in the order written.
bool PropertyDatabase::LoadOrder() {
  if (orderRead_) return true;
  auto order = file_->Order(layout_, sortOrder_ ? &*sortOrder_ : nullptr);
  if (!order) return false;
  order_ = std::move(*order);
  orderRead_ = true;
  return true;
}

bool PropertyDatabase::ToOrder() {
  if (place_ == Place::kOrder) return LoadOrder();
  // The record to find again is taken before LoadOrder. If that record is missing from the order,
  // at_ becomes order_.size(), which is past the end.
  const CEOID current = place_ == Place::kMatches && at_ < matches_.size() ? matches_[at_] : 0;
  if (!LoadOrder()) return false;
  const bool none = place_ == Place::kNone;
  place_ = Place::kOrder;
  at_ = none ? 0 : static_cast<size_t>(std::find(order_.begin(), order_.end(), current) - order_.begin());
  return true;
}

// Precondition: at indexes the list of place. index reports the position in that list, so after a
// value seek it counts among the matches, not the whole order.
CEOID PropertyDatabase::Land(Place place, size_t at, DWORD* index) {
  place_ = place;
  at_ = at;
  if (index != nullptr) *index = static_cast<DWORD>(at);
  return List()[at];
}

CEOID PropertyDatabase::SeekPosition(DWORD seekType, DWORD value, DWORD* index) {
  if (seekType != CEDB_SEEK_BEGINNING && seekType != CEDB_SEEK_CURRENT) return None(ERROR_INVALID_PARAMETER);
  if (seekType == CEDB_SEEK_BEGINNING) {
    if (!LoadOrder()) return 0;
    place_ = Place::kOrder;
    at_ = 0;
  } else if (!ToOrder()) {
    return 0;
  }
  // The subtraction keeps at_ + value from overflowing: with 5 records and at_ 3, value 1 lands at
  // 4 and value 2 gives ERROR_NO_MORE_ITEMS.
  if (at_ >= order_.size() || value >= order_.size() - at_) return None(ERROR_NO_MORE_ITEMS);
  return Land(Place::kOrder, at_ + value, index);
}

CEOID PropertyDatabase::SeekValue(DWORD seekType, std::span<const pim::CEPROPVAL> values, DWORD* index) {
  if (!sortOrder_ || (seekType != CEDB_SEEK_VALUEFIRSTEQUAL && seekType != CEDB_SEEK_VALUENEXTEQUAL)) {
    return None(ERROR_INVALID_PARAMETER);
  }
  // Repeating the values of the last FIRSTEQUAL seek walks the matches already read instead of
  // querying again.
  if (seekType == CEDB_SEEK_VALUENEXTEQUAL && place_ == Place::kMatches && SameValues(values, matchValues_)) {
    if (at_ + 1 >= matches_.size()) return None(ERROR_NO_MORE_ITEMS);
    return Land(Place::kMatches, at_ + 1, index);
  }
  auto matches = file_->Matches(layout_, *sortOrder_, values);
  if (!matches) return 0;
  if (seekType == CEDB_SEEK_VALUEFIRSTEQUAL) {
    if (matches->empty()) return None(ERROR_NO_MORE_ITEMS);
    matches_ = std::move(*matches);
    matchValues_.assign(values.begin(), values.end());
    return Land(Place::kMatches, 0, index);
  }
  // The next record of the whole order, when it is one of the equal ones.
  if (place_ == Place::kNone || !ToOrder() || at_ + 1 >= order_.size() ||
      std::find(matches->begin(), matches->end(), order_[at_ + 1]) == matches->end()) {
    return None(ERROR_NO_MORE_ITEMS);
  }
  return Land(Place::kOrder, at_ + 1, index);
}

CEOID PropertyDatabase::Read(std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values) {
  // With no current place, reading starts at the first record of the whole order.
  if (place_ == Place::kNone && !ToOrder()) return 0;
  std::vector<CEOID>& list = List();
  while (at_ < list.size()) {
    const CEOID record = list[at_];
    if (!file_->Read(layout_, record, ids, values)) {
      // Deleted since it was read.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at_));
      // at_ stays as it is because the next record has moved into its place.
      continue;
    }
    if (autoAdvance_) ++at_;
    return record;
  }
  return None(ERROR_NO_MORE_ITEMS);
}

CEOID PropertyDatabase::Write(std::span<const pim::CEPROPVAL> values) {
  const CEOID written = file_->Insert(layout_, values);
  if (written != 0) {
    // Read again at the next seek.
    orderRead_ = false;
    order_.clear();
    matches_.clear();
    place_ = Place::kNone;
  }
  return written;
}

bool PropertyDatabase::Delete(CEOID record) {
  if (!file_->Delete(layout_, record)) return false;
  // at_ moves down only for an earlier record, so the current record stays current; deleting the
  // current record makes the next one current.
  for (const Place place : {Place::kOrder, Place::kMatches}) {
    std::vector<CEOID>& list = place == Place::kOrder ? order_ : matches_;
    const auto at = std::find(list.begin(), list.end(), record);
    if (at == list.end()) continue;
    const auto position = static_cast<size_t>(at - list.begin());
    list.erase(at);
    if (place == place_ && position < at_) --at_;
  }
  return true;
}

}  // namespace cedb
