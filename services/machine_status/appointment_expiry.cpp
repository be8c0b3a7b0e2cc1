// MachineStatus::IsCurrentAppointmentExpired: whether the appointment the
// phone calls current has ended.
#include <cstring>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/time/clock.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services {
namespace {

constexpr char16_t kCurrentAppointmentKey[] = u"System\\State\\Appointments\\Current";
constexpr char16_t kEndTime[] = u"End Time";

// The stored "End Time", read fresh from its own key; empty when it cannot be.
std::vector<BYTE> ReadEndTime() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kCurrentAppointmentKey, 0, 0, &key) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  std::vector<BYTE> data;
  if (RegQueryValueExW(key, kEndTime, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
    data.resize(size);
    if (RegQueryValueExW(key, kEndTime, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) size = 0;
    data.resize(size);
  }
  RegCloseKey(key);
  return data;
}

}  // namespace

bool MachineStatus::IsCurrentAppointmentExpired() {
  const std::vector<BYTE> data = ReadEndTime();
  if (data.size() < sizeof(FILETIME)) return false;
  FILETIME end = 0;
  std::memcpy(&end, data.data(), sizeof end);
  return end < ce::SystemTimeNow();
}

}  // namespace Velora::Services
