#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

#include <algorithm>
#include <cstdint>

namespace Bstrlib {
namespace {

// The code units a set search stops at: the members of the set, or every
// other unit. A one-unit set, the common case of a single separator, is
// compared directly rather than through a table.
class StopUnits {
 public:
  // False for an unusable or empty set.
  bool Take(const tagbstring* set, bool outsideSet) {
    if (Readable(set) && set->size == 1) {
      single_ = true;
      unit_ = set->text[0];
      outside_ = outsideSet;
      return true;
    }
    if (tbcharset(set, &table_) != BSTR_OK) return false;
    if (outsideSet) {
      for (uint32_t& word : table_.bits) word = ~word;
    }
    return true;
  }

  bool Stops(char16_t unit) const { return single_ ? (unit == unit_) != outside_ : table_.Contains(unit); }

 private:
  bool single_ = false;
  bool outside_ = false;
  char16_t unit_ = 0;
  CharSet table_;
};

int ScanForward(const tagbstring* record, int32_t from, const StopUnits& stops) {
  for (int32_t i = from; i < record->size; ++i) {
    if (stops.Stops(record->text[i])) return i;
  }
  return BSTR_ERR;
}

int ScanBackward(const tagbstring* record, int32_t from, const StopUnits& stops) {
  for (int32_t i = from; i >= 0; --i) {
    if (stops.Stops(record->text[i])) return i;
  }
  return BSTR_ERR;
}

// A reverse search from the length starts at the last code unit.
bool ReverseStart(const tagbstring* record, int32_t pos, int32_t* from) {
  if (!Readable(record) || pos < 0 || pos > record->size) return false;
  *from = pos == record->size ? pos - 1 : pos;
  return true;
}

}  // namespace

int tbcharset(const tagbstring* set, CharSet* table) {
  if (!Readable(set) || set->size == 0 || table == nullptr) return BSTR_ERR;
  std::fill(std::begin(table->bits), std::end(table->bits), 0u);
  for (int32_t i = 0; i < set->size; ++i) {
    const char16_t unit = set->text[i];
    table->bits[unit >> 5] |= 1u << (unit & 31);
  }
  return BSTR_OK;
}

int tbfindinset(const tagbstring* record, int32_t pos, const tagbstring* set) {
  if (!Readable(record) || pos < 0 || pos >= record->size) return BSTR_ERR;
  StopUnits stops;
  return stops.Take(set, false) ? ScanForward(record, pos, stops) : BSTR_ERR;
}

int tbfindinsetreverse(const tagbstring* record, int32_t pos, const tagbstring* set) {
  int32_t from = 0;
  if (!ReverseStart(record, pos, &from)) return BSTR_ERR;
  StopUnits stops;
  return stops.Take(set, false) ? ScanBackward(record, from, stops) : BSTR_ERR;
}

int tbfindnotinset(const tagbstring* record, const tagbstring* set) {
  if (!Readable(record)) return BSTR_ERR;
  StopUnits stops;
  return stops.Take(set, true) ? ScanForward(record, 0, stops) : BSTR_ERR;
}

int tbfindnotinsetreverse(const tagbstring* record, int32_t pos, const tagbstring* set) {
  int32_t from = 0;
  if (!ReverseStart(record, pos, &from)) return BSTR_ERR;
  StopUnits stops;
  return stops.Take(set, true) ? ScanBackward(record, from, stops) : BSTR_ERR;
}

}  // namespace Bstrlib
