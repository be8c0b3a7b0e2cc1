// How velora-device writes and reads registry values as text: "dword" in
// decimal, "sz" as the text, "binary" as lower-case hex.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/registry/registry.h"

namespace velora::device {

// Whether a name or text has no tab and no line break, so that it stands as
// one field of the lines `reg list` and a registry seed are made of.
bool IsOneField(std::string_view text);

// "HKLM" or "HKCU" (or their long names).
std::optional<HKEY> ParseRoot(std::string_view name);

// A value given as a type word and its text; nullopt with a message when the
// text does not fit the type.
struct TypedValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};
std::optional<TypedValue> ParseTypedValue(std::string_view type, std::string_view text, std::string* error);

std::string TypeName(DWORD type);
std::string FormatData(DWORD type, const std::vector<uint8_t>& data);

}  // namespace velora::device
