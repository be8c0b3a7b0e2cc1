// The sound files the phone offers for a sound event: the files of the
// phone's own ring folder "\Windows\Rings" and of the user's
// "\My Documents\My Ringtones", each shown by its file name without the
// extension, after two entries that are no file: "None" and "Vibrate".
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"
#include "platform/shell/sound.h"

// Location bits of the list.
constexpr DWORD SND_LOCATION_ROM = 0x1;   // "\Windows\Rings"
constexpr DWORD SND_LOCATION_USER = 0x2;  // "\My Documents\My Ringtones"
constexpr DWORD SND_LOCATION_ALL = 0xFFFFFFFF;

inline constexpr char16_t kPhoneRingsFolder[] = u"\\Windows\\Rings";
inline constexpr char16_t kUserRingtonesFolder[] = u"\\My Documents\\My Ringtones";

// The list of event 1 (the ring tone of the phone line): "None"
// (SND_SOUNDTYPE_NONE), "Vibrate" (SND_SOUNDTYPE_VIBRATE), then the sound
// files (".wav", ".mp3", ".wma", ".mid") of the locations asked for as
// SND_SOUNDTYPE_FILE, each folder in the order of its names' UTF-16 units.
// The array comes from ce::LocalAlloc: the caller frees it with LocalFree,
// also when the count is 0. E_INVALIDARG for another event or a null out
// argument (nothing is allocated then); E_OUTOFMEMORY when the array cannot
// be had.
HRESULT SndGetSoundFileList(DWORD event, DWORD locations, SNDFILEINFO** list, int* count);
