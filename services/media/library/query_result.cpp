/*
 * Owns a condition slot's text copy and reads integer and text slots out of record structures.
 */
#include "services/media/library/query_result.h"

#include <cstring>
#include <new>
#include <string_view>

namespace Velora::Services::Melvane {

ValueSlot::~ValueSlot() { freeText(); }

void ValueSlot::freeText() {
  delete[] text_;
  text_ = nullptr;
}

void ValueSlot::setInteger(int32_t value) {
  freeText();
  kind_ = kInteger;
  integer_ = value;
}

bool ValueSlot::setString(const char16_t* text) {
  if (text == nullptr) return false;
  const size_t length = std::u16string_view(text).size();
  // The copy is made before the old text is freed, so a failed allocation leaves the slot
  // unchanged and answers false.
  auto* copy = new (std::nothrow) char16_t[length + 1];
  if (copy == nullptr) return false;
  std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
  freeText();
  kind_ = kString;
  text_ = copy;
  return true;
}

// memcpy reads the slot whatever the record's alignment is.
int32_t RecordInteger(const uint8_t* record, uint32_t offset) {
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

const char16_t* RecordText(const uint8_t* record, uint32_t offset) {
  const char16_t* text;
  std::memcpy(&text, record + offset, sizeof text);
  return text;
}

}  // namespace Velora::Services::Melvane
