/*
 * Carries out the scripts' writes to the radios, the data connection, Bluetooth, synchronisation
 * and push mail through the platform; the bool setters throw a TextException when the platform
 * refuses, except those for Bluetooth, synchronisation and push mail, which report nothing.
 */
#include "services/machine_status/radio_writers.h"

#include <cstring>
#include <memory>

#include "foundation/base/text_exception.h"
#include "foundation/io/registry_key.h"
#include "platform/net/ras.h"
#include "platform/phone/wireless.h"
#include "platform/ril/ril.h"
#include "platform/shell/config_xml.h"
#include "platform/shell/sync.h"
#include "services/machine_status/push_mail.h"

namespace Velora::Services {
namespace {

constexpr char16_t kBuiltInWifi[] = u"{98C5250D-C29A-4985-AE5F-AFE5367E5006}\\TNETWLN1";
constexpr DWORD kMaxDialUpConnections = 10;

struct DeviceList {
  RDD* head = nullptr;
  // Frees the platform's device list on every way out of SwitchRadios.
  ~DeviceList() {
    if (head != nullptr) FreeDeviceList(head);
  }
};

void HangUpModemConnections() {
  RASCONN connections[kMaxDialUpConnections]{};
  // The first record carries the record size, as the dial-up API reads it from there.
  connections[0].dwSize = sizeof(RASCONN);
  DWORD bytes = sizeof connections;
  DWORD count = 0;
  if (RasEnumConnections(connections, &bytes, &count) != ERROR_SUCCESS) return;
  // The count is also capped at the array's ten records.
  for (DWORD index = 0; index < count && index < kMaxDialUpConnections; ++index) {
    RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    if (RasGetConnectStatus(connections[index].hrasconn, &status) != ERROR_SUCCESS) continue;
    // Ends the device type within the array before it becomes a string.
    status.szDeviceType[RAS_MaxDeviceType] = u'\0';
    if (Velora::string(status.szDeviceType).find(u"modem") >= 0) RasHangUp(connections[index].hrasconn);
  }
}

HRESULT TurnDataServicesOff() {
  HRIL radio = nullptr;
  const HRESULT opened = RIL_Initialize(1, nullptr, nullptr, RIL_NCLASS_ALL, 0, &radio);
  if (FAILED(opened)) return opened;
  static constexpr DWORD kDataOff[] = {1337, 1};
  BYTE command[sizeof kDataOff];
  std::memcpy(command, kDataOff, sizeof command);
  const HRESULT result = RIL_DevSpecific(radio, command, sizeof command);
  // The radio interface is closed whatever the command returned.
  RIL_Deinitialize(radio);
  return result;
}

}  // namespace

HRESULT SwitchRadios(DWORD wanted, DWORD deviceType, const std::optional<Velora::string>& deviceName) {
  DeviceList devices;
  const HRESULT listed = GetWirelessDevices(&devices.head, 0);
  // A failed or empty listing returns the listing's own result.
  if (FAILED(listed) || devices.head == nullptr) return listed;
  HRESULT result = listed;
  for (RDD* device = devices.head; device != nullptr; device = device->pNext) {
    if (device->DeviceType != deviceType || device->dwState == wanted) continue;
    if (deviceName && !(*deviceName == device->pszDeviceName)) continue;
    const HRESULT changed = ChangeRadioState(device, wanted, 1);
    // The first failure sticks: with three radios to switch where the second fails, the second's
    // error is returned even though the third succeeds.
    if (SUCCEEDED(result)) result = changed;
  }
  return result;
}

void FlightModeSetter(const bool& requested) {
  if (FAILED(SetWirelessState(requested ? 1 : 0))) throw TextException("Failed to enter or leave fight mode.");
}

void PhoneRadioSetter(const bool& requested) {
  if (FAILED(SwitchRadios(requested ? 1 : 0, RADIO_DEVICE_PHONE, std::nullopt))) {
    throw TextException("Failed to turn the phone radio off.");
  }
}

void WifiRadioSetter(const bool& requested) {
  Velora::string name;
  RegistryKey wlan(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Sendrik\\WLAN");
  // A missing or empty DeviceName falls back to the built-in adapter's name.
  if (!wlan.ReadString(u"DeviceName", name) || name.length() == 0) name = kBuiltInWifi;
  if (FAILED(SwitchRadios(requested ? 1 : 0, RADIO_DEVICE_WIFI, name))) {
    throw TextException("Failed to turn the wifi radio off.");
  }
}

void DataRadioSetter(const bool& requested) {
  // Only switching off acts: a true request changes nothing. Modem dial-up connections are hung up
  // before data services are turned off, and E_NOTIMPL from the radio is not counted as a failure.
  if (requested) return;
  HangUpModemConnections();
  const HRESULT result = TurnDataServicesOff();
  if (FAILED(result) && result != E_NOTIMPL) throw TextException("Failed to turn the data radio off.");
}

void BluetoothModeSetter(const BluetoothConnectionStatus::Value& requested) {
  switch (requested) {
    case BluetoothConnectionStatus::Connectable: BthSetMode(BTH_CONNECTABLE); break;
    case BluetoothConnectionStatus::Discoverable: BthSetMode(BTH_DISCOVERABLE); break;
    // Off, None and any other value power Bluetooth off.
    default: BthSetMode(BTH_POWER_OFF); break;
  }
}

void SynchronizingSetter(const bool& requested) {
  if (requested) {
    SHStartSync();
  } else {
    SHStopSync();
  }
}

void PushMailSetter(const bool& requested) {
  char16_t* answer = nullptr;
  DMProcessConfigXML(PushMailSetDocument(requested).c_str(), CFGFLAG_PROCESS, &answer);
  delete[] answer;
}

}  // namespace Velora::Services
