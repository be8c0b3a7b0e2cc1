// The names of the enumerations' values, as scripts and velora-device see
// them: one table per enumeration, in value order.
#pragma once

#include <span>
#include <string_view>

#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

struct EnumName {
  std::string_view name;
  int value;
};

template <class Enumeration>
std::span<const EnumName> EnumNames();

template <>
std::span<const EnumName> EnumNames<VolumeLevel::Value>();
template <>
std::span<const EnumName> EnumNames<RingModeType::Value>();
template <>
std::span<const EnumName> EnumNames<Profile::Value>();
template <>
std::span<const EnumName> EnumNames<NetworkType::Value>();
template <>
std::span<const EnumName> EnumNames<BluetoothConnectionStatus::Value>();
template <>
std::span<const EnumName> EnumNames<BusyStatus::Value>();

}  // namespace Velora::Services
