/*
 * Stores each property under the PropertyKey of its name in one map of variants. A setter
 * overwrites whatever kind was stored there, and a getter returns a value only when the stored
 * kind matches.
 */
#include "platform/nuvex/saved_properties.h"

namespace nuvex {

uint32_t PropertyKey(std::u16string_view name) {
  uint32_t hash = 5381;
  // For u"a": 5381 * 33 + 97 = 177670, which the mask leaves unchanged. Two names with the same
  // key share one slot.
  for (const char16_t unit : name) hash = hash * 33 + unit;
  return hash & 0x7FFFFFFF;
}

void SavedProperties::SetInteger(std::u16string_view name, int32_t value) { values_[PropertyKey(name)] = value; }

void SavedProperties::SetString(std::u16string_view name, std::u16string value) {
  values_[PropertyKey(name)] = std::move(value);
}

void SavedProperties::SetObject(std::u16string_view name, SavedProperties value) {
  // Nested objects are held as shared const copies, so the pointer GetObject returns stays valid
  // until that key is set again or this object goes.
  values_[PropertyKey(name)] = std::make_shared<const SavedProperties>(std::move(value));
}

std::optional<int32_t> SavedProperties::GetInteger(std::u16string_view name) const {
  const auto at = values_.find(PropertyKey(name));
  if (at == values_.end() || !std::holds_alternative<int32_t>(at->second)) return std::nullopt;
  return std::get<int32_t>(at->second);
}

std::optional<std::u16string> SavedProperties::GetString(std::u16string_view name) const {
  const auto at = values_.find(PropertyKey(name));
  if (at == values_.end() || !std::holds_alternative<std::u16string>(at->second)) return std::nullopt;
  return std::get<std::u16string>(at->second);
}

const SavedProperties* SavedProperties::GetObject(std::u16string_view name) const {
  const auto at = values_.find(PropertyKey(name));
  if (at == values_.end()) return nullptr;
  const auto* object = std::get_if<std::shared_ptr<const SavedProperties>>(&at->second);
  return object == nullptr ? nullptr : object->get();
}

}  // namespace nuvex
