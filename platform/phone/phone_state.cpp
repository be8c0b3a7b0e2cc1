/*
 * Writes the phone's published state as DWORD values under HKEY_LOCAL_MACHINE, each setter
 * replacing one value. Only SetStatusBits reads the value first, so it can change some bits and
 * keep the rest.
 */
#include "platform/phone/phone_state.h"

#include "platform/ce/registry/registry.h"

namespace phone {
namespace {

constexpr char16_t kBatteryKey[] = u"System\\State\\Battery";
constexpr DWORD kBatteryCharging = 0x2;

}  // namespace

HRESULT SetSignalStrength(DWORD raw) {
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Signal Strength Raw", raw);
}

HRESULT SetAvailableNetwork(DWORD networkBits) {
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"Cellular System Available", networkBits);
}

HRESULT SetStatusBits(DWORD bits, bool set) {
  DWORD status = 0;
  const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, kStatusValue, &status);
  // A missing "Status" value counts as 0, so the first call creates it; any other read failure
  // returns before writing.
  if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return hr;
  status = set ? status | bits : status & ~bits;
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, kStatusValue, status);
}

HRESULT SetBattery(DWORD percent, bool charging) {
  if (percent > 100) return E_INVALIDARG;
  // For example, 75 percent while charging writes 75 << 16 | 2 = 0x004B0002. Values above 100 are
  // refused.
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kBatteryKey, u"Main", percent << 16 | (charging ? kBatteryCharging : 0));
}

HRESULT SetDataServices(bool on) {
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneStateKey, u"DataServicesDisabled", on ? 0 : 1);
}

HRESULT SetWifiBits(bool on, bool connected) {
  return RegistrySetDWORD(
      HKEY_LOCAL_MACHINE, kHardwareStateKey, u"WiFi", (on ? kWifiOn : 0) | (connected ? kWifiConnected : 0));
}

HRESULT SetBluetoothBits(DWORD modeBits) {
  // The present bit is always set; kBluetoothDiscoverable, for example, writes 0x8 | 0x3 = 0xB.
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kHardwareStateKey, u"Bluetooth", kBluetoothPresent | modeBits);
}

}  // namespace phone
