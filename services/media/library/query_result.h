// A request to the music tables and its record set (the query's side), and
// a request to write records (the insertion's side).
//
// A record structure holds, for each field of the table named by the field
// mask, in table order, one slot of the field's size: an integer's value, or
// the address of a terminated copy of the text (the empty text for a missing
// one). Records and texts live in the result's buffers, as long as the
// result, until its next query.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ce/types.h"
#include "services/media/library/record_buffers.h"

namespace Velora::Services::Melvane {

// A condition's comparison value: an integer (0 when new) or a text the
// slot owns.
class ValueSlot {
 public:
  enum Kind : uint32_t { kInteger = 0, kString = 1 };

  ValueSlot() = default;
  ~ValueSlot();
  ValueSlot(const ValueSlot&) = delete;
  ValueSlot& operator=(const ValueSlot&) = delete;

  Kind kind() const { return kind_; }
  int32_t integer() const { return kind_ == kInteger ? integer_ : 0; }
  // Null unless the slot holds a text.
  const char16_t* text() const { return kind_ == kString ? text_ : nullptr; }

  void setInteger(int32_t value);
  // Copies the text; a null text leaves the slot as it was and answers false.
  bool setString(const char16_t* text);

 private:
  void freeText();

  Kind kind_ = kInteger;
  int32_t integer_ = 0;
  char16_t* text_ = nullptr;
};

struct QueryResult {
  static constexpr size_t kValueSlots = 3;

  uint32_t viewId = 0;
  uint32_t fieldMask = 0;
  ValueSlot values[kValueSlots];
  uint32_t recordSize = 0;
  uint32_t recordCount = 0;
  const uint8_t* const* records = nullptr;
  // The tick at the start of the query; once the view ran, its milliseconds.
  DWORD time = 0;
  ContinuousBuffer pointerBuffer;
  SegmentedBuffer dataBuffer;
};

// The value stream holds, for each record, the masked fields' values in
// table order, each of its field's size: an integer, or the address of a
// terminated text.
struct InsertRequest {
  uint32_t tableId = 0;
  uint32_t fieldMask = 0;
  uint32_t recordCount = 0;
  const uint8_t* values = nullptr;
  uint32_t written = 0;
};

// A slot of a record structure at `offset`.
int32_t RecordInteger(const uint8_t* record, uint32_t offset);
const char16_t* RecordText(const uint8_t* record, uint32_t offset);

}  // namespace Velora::Services::Melvane
