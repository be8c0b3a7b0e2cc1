/*
 * Gives scripts and velora-device a name for each value of six enumerations. Each table is a
 * constexpr array with static storage, so the spans the specialisations return stay valid for the
 * whole program. In every table the values run from 0 without gaps, so an entry's index equals its
 * value.
 */
#include "services/machine_status/enum_names.h"

#include <array>

namespace Velora::Services {
namespace {

constexpr std::array<EnumName, 4> kVolumeLevels{{{"None", 0}, {"Mute", 1}, {"Soft", 2}, {"Loud", 3}}};
// Names repeat across tables ("None", "Silent"), so a name identifies a value only within one
// table.
constexpr std::array<EnumName, 8> kRingModes{{{"None", 0},
                                              {"Silent", 1},
                                              {"Ring", 2},
                                              {"Vibrate", 3},
                                              {"VibrateThenRing", 4},
                                              {"VibrateAndRing", 5},
                                              {"IncreasingRing", 6},
                                              {"RingOnce", 7}}};
// Here value 0 is "Normal", and this table has no "None" entry.
constexpr std::array<EnumName, 4> kProfiles{{{"Normal", 0}, {"Silent", 1}, {"Vibrate", 2}, {"Automatic", 3}}};
constexpr std::array<EnumName, 9> kNetworkTypes{{{"None", 0},
                                                 {"CSD", 1},
                                                 {"GPRS", 2},
                                                 {"EDGE", 3},
                                                 {"RTT", 4},
                                                 {"EVDO", 5},
                                                 {"EVDV", 6},
                                                 {"UMTS", 7},
                                                 {"HSDPA", 8}}};
constexpr std::array<EnumName, 4> kBluetoothStatuses{
    {{"None", 0}, {"Off", 1}, {"Connectable", 2}, {"Discoverable", 3}}};
constexpr std::array<EnumName, 5> kBusyStatuses{
    {{"None", 0}, {"Busy", 1}, {"Free", 2}, {"OutOfOffice", 3}, {"Tentative", 4}}};

}  // namespace

// Only these six specialisations are defined. EnumNames of any other type is declared but has no
// definition, so using it fails at link time.
template <>
std::span<const EnumName> EnumNames<VolumeLevel::Value>() {
  return kVolumeLevels;
}
template <>
std::span<const EnumName> EnumNames<RingModeType::Value>() {
  return kRingModes;
}
template <>
std::span<const EnumName> EnumNames<Profile::Value>() {
  return kProfiles;
}
template <>
std::span<const EnumName> EnumNames<NetworkType::Value>() {
  return kNetworkTypes;
}
template <>
std::span<const EnumName> EnumNames<BluetoothConnectionStatus::Value>() {
  return kBluetoothStatuses;
}
template <>
std::span<const EnumName> EnumNames<BusyStatus::Value>() {
  return kBusyStatuses;
}

}  // namespace Velora::Services
