// The readers of the radio properties: flight mode, Bluetooth and the
// cellular network.
#pragma once

#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

// Asks the wireless manager, not the stored value (which only reports the
// change); throws when it cannot say.
bool FlightModeReader(const unsigned int& stored);
// The low two bits of "Bluetooth": 3 Discoverable, 1 Connectable, 0 Off, 2 None.
BluetoothConnectionStatus::Value BluetoothStatusReader(const unsigned int& stored);
// The fastest network whose bit is set.
NetworkType::Value NetworkTypeReader(const unsigned int& stored);

}  // namespace Velora::Services
