// The wave-output volume of the audio device: two 16-bit channel volumes, the
// left in the low word. It is kept on the device root as the DWORD
// "WaveVolume" under HKEY_CURRENT_USER "Software\Velora\Device\Sound", and
// every set is a line "sound volume XXXXXXXX" of the launch journal.
#pragma once

#include "platform/ce/types.h"

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// Device 0 only, the phone's one output; the device is passed as the handle.
MMRESULT waveOutSetVolume(UINT device, DWORD volume);
