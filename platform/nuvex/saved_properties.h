// A component's saved properties, as a movie keeps them: values under keys
// made from their names (see PropertyKey), each an integer, a text or an
// object of further properties.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nuvex {

// h := 5381; h := h * 33 + c for every UTF-16 unit c (32-bit, wrapping);
// the key is h & 0x7FFFFFFF.
uint32_t PropertyKey(std::u16string_view name);

class SavedProperties {
 public:
  void SetInteger(std::u16string_view name, int32_t value);
  void SetString(std::u16string_view name, std::u16string value);
  void SetObject(std::u16string_view name, SavedProperties value);

  // Empty (null) for a missing name or a value of another kind.
  std::optional<int32_t> GetInteger(std::u16string_view name) const;
  std::optional<std::u16string> GetString(std::u16string_view name) const;
  const SavedProperties* GetObject(std::u16string_view name) const;

 private:
  using Value = std::variant<int32_t, std::u16string, std::shared_ptr<const SavedProperties>>;
  std::map<uint32_t, Value> values_;
};

}  // namespace nuvex
