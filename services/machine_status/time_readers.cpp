/*
 * Turns stored binary and integer data into the time, alarm and busy-status values. Each reader
 * checks the data length first and falls back to a zero or empty result when the data is too
 * short.
 */
#include "services/machine_status/time_readers.h"

#include <cstring>

namespace Velora::Services {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

}  // namespace

Time CurrentTimeReader(const BinaryRegistryData&) { return Time::GetNow(); }

// Empty data reads as off.
bool AlarmOnReader(const BinaryRegistryData& stored) { return stored.length >= 1 && (stored.data[0] & 0x1) != 0; }

unsigned char AlarmDaysReader(const BinaryRegistryData& stored) { return stored.length >= 1 ? stored.data[0] : 0; }

std::optional<int> AlarmMinutes(const BinaryRegistryData& stored) {
  if (stored.length < 2) return std::nullopt;
  // The two bytes are joined little-endian and sign-extended. For example, bytes 0x1E, 0x02 give
  // 542 minutes, which AlarmTimeReader turns into 9:02; bytes 0xFF, 0xFF give -1, which is
  // refused.
  const int minutes = static_cast<int16_t>(stored.data[0] | stored.data[1] << 8);
  if (minutes < 0 || minutes >= kMinutesPerDay) return std::nullopt;
  return minutes;
}

Time AlarmTimeReader(const BinaryRegistryData& stored) {
  Time time;
  if (const auto minutes = AlarmMinutes(stored)) {
    time.wHour = static_cast<uint16_t>(*minutes / 60);
    time.wMinute = static_cast<uint16_t>(*minutes % 60);
  }
  return time;
}

Time AppointmentTimeReader(const BinaryRegistryData& stored) {
  // The size check stops the memcpy below from reading past data that is shorter than a FILETIME.
  if (stored.length < static_cast<int32_t>(sizeof(FILETIME))) return Time();
  FILETIME utc = 0;
  std::memcpy(&utc, stored.data, sizeof utc);
  return Time(utc).ToLocal();
}

BusyStatus::Value BusyStatusReader(const unsigned int& stored) {
  static constexpr BusyStatus::Value kByStored[] = {
      BusyStatus::Free, BusyStatus::Tentative, BusyStatus::Busy, BusyStatus::OutOfOffice};
  // The table index is used only after the bound check, so 4 or more never reads outside it.
  return stored < 4 ? kByStored[stored] : BusyStatus::None;
}

}  // namespace Velora::Services
