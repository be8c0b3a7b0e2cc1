/*
 * Reads the audio manager's values from the registry under the mailbox key and sends it commands
 * through a MailboxWriter. Hook caches two things in atomic words: whether the program is hooked
 * and its mapped status. PlayPause decides on that cached status, while StartPlay, the volume
 * steps and the setting queries read the registry afresh at each call. Repeat, shuffle and bit 0
 * are all decoded from the same setting word.
 */
#include "services/media/player/acmv.h"

#include <type_traits>

#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/windows.h"
#include "services/media/audio_manager_start.h"
#include "services/media/debug_printf.h"

namespace Velora::Services::Melvane {
namespace {

// The value and true when it can be read now.
bool ReadDword(const char16_t* name, DWORD* value) {
  // Only S_OK counts as a read. Any other result gives false.
  return RegistryGetDWORD(HKEY_LOCAL_MACHINE, kMailboxKey, name, value) == S_OK;
}

int ReadText(const char16_t* name, char16_t* buffer, DWORD count) {
  return RegistryGetString(HKEY_LOCAL_MACHINE, kMailboxKey, name, buffer, count) == S_OK ? 1 : 0;
}

// The name into `text` when it can be read; `text` untouched otherwise.
bool ReadTextInto(const char16_t* name, Velora::string* text) {
  // TryReadMailboxText gives an optional, so a failed read moves nothing into *text.
  auto read = TryReadMailboxText(name);
  if (read) *text = std::move(*read);
  return read.has_value();
}

}  // namespace

AcMV& AcMV::Instance() {
  // Lives to the end of the process, yet nothing of it ends after main: it
  // holds no resource, so no destructor of it runs then.
  static_assert(std::is_trivially_destructible_v<AcMV>);
  static AcMV backend;
  return backend;
}

// Each Send overload returns 1 whatever the writer does with the command. So every method below
// that returns Send's value reports 1.
int AcMV::Send(uint32_t code) {
  writer_.Send(code);
  return 1;
}

int AcMV::Send(uint32_t code, DWORD value) {
  writer_.Send(code, value);
  return 1;
}

int AcMV::Send(uint32_t code, const Velora::string& text) {
  writer_.Send(code, text.view());
  return 1;
}

int AcMV::Launch() {
  DebugPrintf(u"AcMV::Launch");
  // When a window with the audio manager's title exists, nothing is started.
  if (FindWindowW(nullptr, kAudioManagerWindow) == nullptr) StartAudioManagerAndWait();
  return 1;
}

// The volume is read even when the audio manager's window is missing. A failed read keeps volume_
// from the last Hook.
bool AcMV::Hook() {
  ReadDword(kVolume, &volume_);
  DWORD status = 1;
  if (FindWindowW(nullptr, kAudioManagerWindow) != nullptr) {
    if (ReadDword(kStatus, &status)) {
      SetHooked(status != kRawClosed);
    } else {
      // The value is set back to 1 so that a failed read is logged and mapped as 1, and the hooked
      // flag is not changed.
      status = 1;
    }
  } else {
    status = kRawClosed;
    SetHooked(false);
  }
  DebugPrintf(u"AcMV::Hook() dwStatus = %d, m_bHooked = %d, m_dwVolume = %d", status, IsHooked() ? 1 : 0, volume_);
  // A raw 0 is cached as unknown. A value PlayerStatusOf cannot map leaves the cached status as it
  // was. A closed status also clears the hooked flag, which covers the case where the window
  // exists but the status read says closed.
  if (status == 0) {
    SetStatus(MP_STATUS_UNKNOWN);
  } else if (const auto mapped = PlayerStatusOf(status)) {
    SetStatus(*mapped);
    if (status == kRawClosed) SetHooked(false);
  }
  return IsHooked();
}

int AcMV::UnHook() {
  DebugPrintf(u"AcMV::UnHook()");
  SetHooked(false);
  return 1;
}

int AcMV::StartPlay() {
  // Any value other than these four, including one that cannot be read, gives 0 and sends nothing.
  const DWORD status = ReadMailboxDword(kStatus);
  DebugPrintf(u"AcMV::StartPlay() dwStatus = %d", status);
  switch (status) {
    case kRawReady: return Send(kLoadAllSongs);
    case kRawPlaying: return 1;
    case kRawPaused:
    case kRawStopped: return Send(kPlay);
    default: return 0;
  }
}

int AcMV::PlayPause() {
  // The cached status is written both by Hook and by the player's notification thread, so this may
  // lag the registry.
  const MP_STATUS status = GetStatus();
  DebugPrintf(u"AcMV::PlayPause() m_eStatus = %d", status);
  switch (status) {
    case MP_STATUS_STOPPED:
    case MP_STATUS_PAUSED: Send(kPlay); return 1;
    case MP_STATUS_PLAYING: Send(kPause); return 1;
    default: return 0;
  }
}

int AcMV::Stop() {
  DebugPrintf(u"AcMV::Stop()");
  return Send(kStop);
}

int AcMV::Forward() {
  DebugPrintf(u"AcMV::Forward()");
  return Send(kNext);
}

int AcMV::Rewind() {
  DebugPrintf(u"AcMV::Rewind()");
  return Send(kPrevious);
}

int AcMV::VolumeUp() {
  const DWORD volume = ReadMailboxDword(kVolume);
  DebugPrintf(u"AcMV::VolumeUp() current dwVolume = %d", volume);
  // Traced: 95 sends 100, 99 sends 104, and 100 or more returns 0 before anything is sent.
  if (volume > 99) return 0;
  return Send(kSetVolume, volume + 5);
}

int AcMV::VolumeDown() {
  const DWORD volume = ReadMailboxDword(kVolume);
  DebugPrintf(u"AcMV::VolumeDown() current dwVolume = %d", volume);
  // Traced: 12 sends 7, both 5 and 3 send 0, and 0 returns 0 with nothing sent.
  if (volume == 0) return 0;
  // Below 5 the step would wrap round to a volume of four thousand million.
  return Send(kSetVolume, volume > 5 ? volume - 5 : 0);
}

int AcMV::ReloadList(DWORD number) { return Send(kReloadList, number); }
int AcMV::ReloadListPlay(DWORD number) { return Send(kReloadListPlay, number); }
int AcMV::GetTitle(char16_t* buffer, DWORD count) { return ReadText(kTitle, buffer, count); }
int AcMV::GetAlbum(char16_t* buffer, DWORD count) { return ReadText(kAlbum, buffer, count); }
int AcMV::GetArtist(char16_t* buffer, DWORD count) { return ReadText(kArtist, buffer, count); }
// The return is 1 only for an S_OK read.
int AcMV::GetPosition(DWORD* seconds) { return ReadDword(kPosition, seconds) ? 1 : 0; }
int AcMV::GetDuration(DWORD* seconds) { return ReadDword(kDuration, seconds) ? 1 : 0; }
int AcMV::SetTimePos(DWORD seconds) { return Send(kSeek, seconds); }
// This reads afresh and leaves volume_ as it was, since only Hook sets volume_.
DWORD AcMV::GetVolume() { return ReadMailboxDword(kVolume); }

int AcMV::ToggleSetting() {
  // The command carries the inverse of the bit as it reads now: 1 when the bit is clear, 0 when it
  // is set.
  return Send(kSwitchSettingBit0, (ReadMailboxDword(kSetting) & kSettingBit0) == 0 ? 1u : 0u);
}

// The masked word is returned, so a set bit reads as kSettingBit0's value.
DWORD AcMV::GetSettingBit() { return ReadMailboxDword(kSetting) & kSettingBit0; }

DWORD AcMV::GetForward() {
  const DWORD available = ReadMailboxDword(kAvailable);
  DebugPrintf(u"AcMV::GetForward() dwStatus = %d", available);
  return available & kAvailableNext;
}

DWORD AcMV::GetRewind() {
  const DWORD available = ReadMailboxDword(kAvailable);
  DebugPrintf(u"AcMV::GetRewind() dwStatus = %d", available);
  return available & kAvailablePrevious;
}

DWORD AcMV::GetCurTrackIndex() { return ReadMailboxDword(kNowPlayingIndex); }
int AcMV::SetCurTrackIndex(DWORD index) { return Send(kPlayIndex, index); }
// The same setting word the notification thread decodes, so this query and onSettingChange agree.
MP_REPEAT_STATUS AcMV::GetRepeat() { return RepeatOf(ReadMailboxDword(kSetting)); }
int AcMV::SetRepeat(MP_REPEAT_STATUS mode) { return Send(kRepeat, static_cast<DWORD>(mode)); }
bool AcMV::GetShuffle() { return ShuffleOf(ReadMailboxDword(kSetting)); }
int AcMV::SetShuffle(bool on) { return Send(kShuffle, on ? 1u : 0u); }
int AcMV::EditPlaylist(DWORD number) { return Send(kEditPlaylist, number); }
int AcMV::AddPlaylist() { return Send(kAddPlaylist); }
int AcMV::DeletePlaylist(DWORD number) { return Send(kDeletePlaylist, number); }
int AcMV::RenamePlaylist(DWORD number) { return Send(kRenamePlaylist, number); }
int AcMV::CopytoPlaylist(DWORD number) { return Send(kCopyToPlaylist, number); }
int AcMV::AddtoPlaylist(const Velora::string& text) { return Send(kAddToPlaylist, text); }
int AcMV::ShowDRMInfo(const Velora::string& path) { return Send(kShowDrmInfo, path); }
int AcMV::Activated() { return Send(kActivated); }

// Each name is read on its own, so an earlier failure does not stop the later reads. Only the
// composer's read decides the result.
int AcMV::GetUnknownStrings(Velora::string* artist, Velora::string* album, Velora::string* genre,
                            Velora::string* composer) {
  ReadTextInto(kUnknownArtist, artist);
  ReadTextInto(kUnknownAlbum, album);
  ReadTextInto(kUnknownGenre, genre);
  return ReadTextInto(kUnknownComposer, composer) ? 1 : 0;
}

}  // namespace Velora::Services::Melvane
