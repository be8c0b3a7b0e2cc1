// The phone's sound settings as the shell library keeps them: the sound type
// of event 0 (every sound of the phone: on, vibrate or none) and the ring tone
// of event 1 (a sound file). They live on the device root under
// HKEY_CURRENT_USER "Software\Velora\Device\Sound"; every change also
// rewrites the ring tone's "Sound" under "ControlPanel\Sounds\RingTone0", the
// value by which the phone tells its programs that the sounds changed.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

constexpr DWORD SND_EVENT_ALL = 0;
constexpr DWORD SND_EVENT_RINGTONE_LINE1 = 1;

constexpr DWORD SND_SOUNDTYPE_ON = 0;
constexpr DWORD SND_SOUNDTYPE_FILE = 1;
constexpr DWORD SND_SOUNDTYPE_VIBRATE = 2;
constexpr DWORD SND_SOUNDTYPE_NONE = 3;

struct SNDFILEINFO {
  char16_t szPathName[MAX_PATH];
  char16_t szDisplayName[MAX_PATH];
  DWORD sstType;
};
static_assert(sizeof(SNDFILEINFO) == 1044);

inline constexpr char16_t kSoundStateKey[] = u"Software\\Velora\\Device\\Sound";
inline constexpr char16_t kRingToneKey[] = u"ControlPanel\\Sounds\\RingTone0";

// E_INVALIDARG for another event or a null record. Event 0 answers its sound
// type with an empty path and name (on when never set); event 1 the ring
// tone's file, its name and SND_SOUNDTYPE_FILE (an empty path when none).
HRESULT SndGetSound(DWORD event, SNDFILEINFO* info);
// Event 0 takes the record's sound type (on, vibrate or none); event 1 its
// path and name, a missing name being the file's name without folder and
// extension. The suppress-UI flag changes nothing here.
HRESULT SndSetSound(DWORD event, const SNDFILEINFO* info, BOOL suppressUI);
