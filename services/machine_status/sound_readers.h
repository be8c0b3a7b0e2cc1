// The readers of the sound properties: volumes, ring mode and profile.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

// The low channel of a volume DWORD as a percentage, truncated.
unsigned int VolumePercentReader(const unsigned int& stored);
// "Ringer" as a percentage, or, when that is 0, twenty times the ring
// category's "InitVol".
unsigned int RingVolumeReader(const unsigned int& stored);
// Bit 0 Soft; else bits 1 and 16 Loud; else Mute.
VolumeLevel::Value VolumeLevelReader(const unsigned int& stored);
// Bit 2 of "Mute".
bool EventSoundsReader(const unsigned int& stored);
// The ring tone's script, overridden by the phone's sound type: vibrate reads
// Vibrate and none reads Silent.
RingModeType::Value RingModeReader(const Velora::string& stored);
Profile::Value ProfileReader(const Velora::string& stored);

}  // namespace Velora::Services
