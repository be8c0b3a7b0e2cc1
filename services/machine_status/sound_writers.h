// The unconverters and setters of the sound properties: volumes, event
// sounds, ring mode and profile. The phone's sound state lives in three
// stores that these keep consistent: the control panel's values, the shell's
// saved levels and the sound type of event 0.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/machine_status/machine_status_enums.h"

namespace Velora::Services {

// The percentage, clamped to 0..100, on both channels of a volume DWORD.
unsigned int VolumePercentUnconverter(const unsigned int& stored, const unsigned int& requested);
// Sets the wave-output volume and the shell's "SavedVolume".
void SystemVolumeSetter(const unsigned int& requested);
// Sets the ring category's "InitVol" and the shell's "SavedRingerVolume";
// a ring volume above 0 turns the sounds back on.
void RingVolumeSetter(const unsigned int& requested);

// Mute 0, Soft 1, Loud 0x10002; throws for any other level.
unsigned int VolumeLevelUnconverter(const unsigned int& stored, const VolumeLevel::Value& requested);

// On sets bit 2 of "Mute"; off keeps bits 0 and 1 only.
unsigned int EventSoundsUnconverter(const unsigned int& stored, const bool& requested);
// On sets bit 0 of "Options" under five notification sub-keys; off clears it
// under every notification sub-key.
void EventSoundsSetter(const bool& requested);

// The ring tone's script; throws "Unexpected RingModeType value" for None
// and any value outside the table.
Velora::string RingModeUnconverter(const Velora::string& stored, const RingModeType::Value& requested);
// Turns the sounds on before the new script is written; a mode the
// unconverter would refuse is refused first, so that nothing changes.
void RingModeSetter(const RingModeType::Value& requested);

// The profile's name; throws "Unexpected Profile value" outside the table.
Velora::string ProfileUnconverter(const Velora::string& stored, const Profile::Value& requested);
// Sets the sound type of event 0 for the profile (Silent none, Vibrate
// vibrate, Normal on; Automatic leaves it alone). A value outside the table is
// refused before anything changes.
void ProfileSetter(const Profile::Value& requested);

// Sets the sound type of event 0 (on 0, vibrate 2, none 3) unless it already
// is the wanted one; nothing when it cannot be read.
void ChangeSoundType(unsigned int wanted);

}  // namespace Velora::Services
