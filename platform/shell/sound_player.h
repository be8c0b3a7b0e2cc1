// The phone's sound player. There is no sound device here: each call is a
// line of the launch journal, so that tests and velora-device see what would
// have been heard: "sound open PATH", "sound play PATH", "sound close PATH"
// and "sound stop all". With HKEY_LOCAL_MACHINE "Software\Velora\Device\Sound"
// "PlayOnHost" 1, a played file is also heard on the host (host_playback.h)
// until it ends, is closed or stopped.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

struct SoundHandle;
using HSOUND = SoundHandle*;

// Scope of SndStop: every sound the process plays.
constexpr DWORD SND_SCOPE_PROCESS = 1;

// Opens the sound file at a device path into *sound. A file that does not
// exist (or a path that leaves the device) fails with ERROR_FILE_NOT_FOUND and
// sets no handle. Every handle is closed with SndClose.
HRESULT SndOpen(const char16_t* path, HSOUND* sound);
// Starts playing an open sound; E_INVALIDARG for a handle not open.
HRESULT SndPlayAsync(HSOUND sound, DWORD flags);
// Closes an open sound; E_INVALIDARG for a handle not open.
HRESULT SndClose(HSOUND sound);
// Stops every sound of the process (SND_SCOPE_PROCESS, no handle needed);
// E_INVALIDARG for another scope.
HRESULT SndStop(DWORD scope, HSOUND sound);
