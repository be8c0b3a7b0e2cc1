// The setters that switch the phone's radios and services. The switches act
// on the platform; the registry values of their properties only report the
// state that results. A refused switch throws the text of its property.
#pragma once

#include <optional>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"
#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

// Switches every radio of the type (and, when given, of the device name)
// that is not in the wanted state. The first failed switch is the answer
// even when later ones succeed; with nothing to switch the answer is the
// device list's.
HRESULT SwitchRadios(DWORD wanted, DWORD deviceType, const std::optional<Velora::string>& deviceName);

// True leaves flight mode, false enters it.
void FlightModeSetter(const bool& requested);
void PhoneRadioSetter(const bool& requested);
// The Wi-Fi adapter named by "DeviceName" under HKLM "Software\Zeq\Sendrik\WLAN",
// or the phone's built-in one.
void WifiRadioSetter(const bool& requested);
// False hangs up the modem connections and turns the data services off;
// true has nothing to switch on, so it does nothing.
void DataRadioSetter(const bool& requested);
void BluetoothModeSetter(const BluetoothConnectionStatus::Value& requested);
void SynchronizingSetter(const bool& requested);
// Hands the synchronisation settings the push-mail frequencies.
void PushMailSetter(const bool& requested);

}  // namespace Velora::Services
