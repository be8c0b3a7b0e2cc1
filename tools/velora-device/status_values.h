// The machine-status values as `velora-device status` prints and takes them:
// numbers in decimal, true/false, enumeration names (taken by number too),
// texts, times as "YYYY-MM-DD HH:MM:SS" and colours as "r,g,b,a".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/color.h"
#include "services/common/time/time.h"
#include "services/machine_status/enum_names.h"

namespace velora::device {

std::string FormatValue(unsigned int value);
std::string FormatValue(unsigned char value);
std::string FormatValue(bool value);
std::string FormatValue(const Velora::string& value);
std::string FormatValue(const nuvex::Color& value);
std::string FormatValue(const Velora::Services::Time& value);
std::string FormatEnum(std::span<const Velora::Services::EnumName> names, int value);

template <class Enumeration>
requires std::is_enum_v<Enumeration> std::string FormatValue(Enumeration value) {
  return FormatEnum(Velora::Services::EnumNames<Enumeration>(), static_cast<int>(value));
}

// Nullopt when the text is no value of the type.
template <class Value>
std::optional<Value> ParseValue(std::string_view text);

std::optional<int> ParseEnum(std::span<const Velora::Services::EnumName> names, std::string_view text);

template <class Enumeration>
requires std::is_enum_v<Enumeration> std::optional<Enumeration> ParseEnumValue(std::string_view text) {
  const auto value = ParseEnum(Velora::Services::EnumNames<Enumeration>(), text);
  return value ? std::optional<Enumeration>(static_cast<Enumeration>(*value)) : std::nullopt;
}

}  // namespace velora::device
