// The wireless manager of the operating-system services library: the phone's
// radios, flight mode and the Bluetooth mode. The radios are kept on the
// device root under HKEY_LOCAL_MACHINE "Software\Velora\Device\Wireless",
// one sub-key a radio:
//   Name         REG_SZ    the device name programs pick a radio by
//   DisplayName  REG_SZ    what settings screens show
//   Type         REG_DWORD RADIO_DEVICE_WIFI or RADIO_DEVICE_PHONE
//   State        REG_DWORD 1 on, 0 off
//   Connected    REG_DWORD a Wi-Fi adapter's link (only while on)
//   FlightSaved  REG_DWORD whether flight mode switched it off
// and on the key itself "FlightMode" (1 in flight mode) and "BluetoothMode".
// Tests make calls fail with a failing HRESULT stored on the key itself,
// "ListError" (the device list) or "FlightModeError" (the flight-mode
// switch), or on a radio's sub-key, "ChangeError" (that radio's switch).
// Each change is published as the phone publishes it (phone_state.h), and
// flight mode in "Wireless" under "System\CurrentControlSet\Control\Power\State".
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

inline constexpr char16_t kWirelessKey[] = u"Software\\Velora\\Device\\Wireless";

constexpr DWORD RADIO_DEVICE_WIFI = 1;
constexpr DWORD RADIO_DEVICE_PHONE = 2;

// One radio of the list GetWirelessDevices hands out.
struct RDD {
  char16_t* pszDeviceName;
  char16_t* pszDisplayName;
  DWORD dwState;  // 1 on, 0 off
  DWORD dwDesired;
  DWORD DeviceType;
  RDD* pNext;
};

// The radios in the order of their sub-keys' names; an empty list (null) when
// there are none. Flags are accepted and change nothing.
HRESULT GetWirelessDevices(RDD** list, DWORD flags);
// Switches the radio the record names (by device name) to 1 on or 0 off; the
// save mode is accepted and changes nothing. E_INVALIDARG for a state other
// than 0 or 1, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a radio that is
// no longer there.
HRESULT ChangeRadioState(RDD* device, DWORD state, DWORD saveAction);
HRESULT FreeDeviceList(RDD* list);

// Flight mode as its query and switch see it: 1 while the radios may be on,
// 0 in flight mode. Entering it switches every radio off and notes those that
// were on; leaving it switches those back on.
HRESULT GetWirelessState(DWORD* radiosAllowed);
HRESULT SetWirelessState(DWORD radiosAllowed);

// A Wi-Fi adapter's link, which the phone reports only while the adapter is on.
HRESULT SetWifiConnected(const char16_t* deviceName, bool connected);

// The Bluetooth radio: 0 off, 1 connectable, 2 discoverable; 0 (ERROR_SUCCESS)
// or the error the registry's write met (ERROR_GEN_FAILURE where it names
// none).
constexpr DWORD BTH_POWER_OFF = 0;
constexpr DWORD BTH_CONNECTABLE = 1;
constexpr DWORD BTH_DISCOVERABLE = 2;
int BthSetMode(DWORD mode);
