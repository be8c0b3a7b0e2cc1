// The state the phone publishes in the registry for its programs, written as
// the phone itself writes it: the radio's signal, network and "Status" bits,
// the battery, the data services, and the hardware's radio bits. Every other
// stand-in of the phone and velora-device change the phone through these.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

namespace phone {

// HKEY_LOCAL_MACHINE "System\State\Phone".
inline constexpr char16_t kPhoneStateKey[] = u"System\\State\\Phone";
inline constexpr char16_t kStatusValue[] = u"Status";
// Bits of "Status".
constexpr DWORD kStatusRadioOff = 0x10;
constexpr DWORD kStatusRoaming = 0x200;
constexpr DWORD kStatusIncomingCall = 0x10000;
constexpr DWORD kStatusOutgoingCall = 0x20000;
constexpr DWORD kStatusNoService = 0x200000;

// HKEY_LOCAL_MACHINE "System\State\Hardware", value "WiFi": its bits.
inline constexpr char16_t kHardwareStateKey[] = u"System\\State\\Hardware";
constexpr DWORD kWifiOn = 0x2;
constexpr DWORD kWifiConnected = 0x10;
// Value "Bluetooth": a radio is fitted, and the mode in the low two bits.
constexpr DWORD kBluetoothPresent = 0x8;
constexpr DWORD kBluetoothConnectable = 0x1;
constexpr DWORD kBluetoothDiscoverable = 0x3;

// Bits of "Cellular System Available", one for each kind of network.
constexpr DWORD kNetworkGprs = 0x01;
constexpr DWORD kNetworkRtt = 0x02;
constexpr DWORD kNetworkEvdo = 0x04;
constexpr DWORD kNetworkEdge = 0x08;
constexpr DWORD kNetworkUmts = 0x10;
constexpr DWORD kNetworkEvdv = 0x20;
constexpr DWORD kNetworkHsdpa = 0x40;
constexpr DWORD kNetworkCsd = 0x80000000u;

HRESULT SetSignalStrength(DWORD raw);
HRESULT SetAvailableNetwork(DWORD networkBits);
// Sets or clears the given "Status" bits, keeping the others.
HRESULT SetStatusBits(DWORD bits, bool set);
// "Main" under "System\State\Battery": the percentage in the high word, bit 1
// while charging.
HRESULT SetBattery(DWORD percent, bool charging);
// "DataServicesDisabled": 0 while data is on.
HRESULT SetDataServices(bool on);
// The hardware's "WiFi" and "Bluetooth" values.
HRESULT SetWifiBits(bool on, bool connected);
HRESULT SetBluetoothBits(DWORD modeBits);

}  // namespace phone
