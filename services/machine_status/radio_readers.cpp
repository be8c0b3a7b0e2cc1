/*
 * Turns the stored radio words into the scripts' flight-mode, Bluetooth and network values; flight
 * mode alone is asked of the platform at each read.
 */
#include "services/machine_status/radio_readers.h"

#include "foundation/base/text_exception.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/wireless.h"

namespace Velora::Services {
namespace {

struct NetworkBit {
  unsigned int bit;
  NetworkType::Value type;
};

// The first entry whose bit is set wins, so order decides: a value with both the UMTS and the GPRS
// bits reads as UMTS.
constexpr NetworkBit kNetworkBits[] = {
    {phone::kNetworkHsdpa, NetworkType::HSDPA},
    {phone::kNetworkEvdv, NetworkType::EVDV},
    {phone::kNetworkUmts, NetworkType::UMTS},
    {phone::kNetworkEdge, NetworkType::EDGE},
    {phone::kNetworkEvdo, NetworkType::EVDO},
    {phone::kNetworkRtt, NetworkType::RTT},
    {phone::kNetworkGprs, NetworkType::GPRS},
    {phone::kNetworkCsd, NetworkType::CSD},
};

}  // namespace

bool FlightModeReader(const unsigned int&) {
  DWORD radiosAllowed = 0;
  if (FAILED(GetWirelessState(&radiosAllowed))) throw TextException("Failed to get the flight mode state.");
  // Any nonzero answer means radios are allowed, which the property reports as FlightModeOff true.
  return radiosAllowed != 0;
}

BluetoothConnectionStatus::Value BluetoothStatusReader(const unsigned int& stored) {
  static constexpr BluetoothConnectionStatus::Value kByLowBits[] = {BluetoothConnectionStatus::Off,
                                                                    BluetoothConnectionStatus::Connectable,
                                                                    BluetoothConnectionStatus::None,
                                                                    BluetoothConnectionStatus::Discoverable};
  // Only the low two bits index the table: stored 0x7 gives index 3, Discoverable.
  return kByLowBits[stored & 0x3];
}

NetworkType::Value NetworkTypeReader(const unsigned int& stored) {
  for (const NetworkBit& entry : kNetworkBits) {
    if ((stored & entry.bit) != 0) return entry.type;
  }
  return NetworkType::None;
}

}  // namespace Velora::Services
