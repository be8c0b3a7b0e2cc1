/*
 * Keeps the audio manager's mailbox registry values, the ones the shell reads. PublishStartState
 * writes every value once, with the ready status last. ApplyCommand reads the current index and
 * setting, then rewrites just the values one command changes. CommandLogLine turns a command into
 * a tab-separated log line. Every write goes through SetNumber or SetText, which leave a failed
 * write's error as the thread's last error. Reloading the now-playing list reads the music tables
 * database and publishes its first song's tags.
 */
#include "tools/fakes/audio_manager/audio_manager_state.h"

#include <cstdio>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/music_tables_database.h"
#include "tools/velora-device/audio_manager_link.h"

namespace velora::fakes {
namespace {

namespace melvane = Velora::Services::Melvane;

// Volume published at start, inside the 0..kVolumeMax range that kSetVolume accepts.
constexpr DWORD kStartVolume = 50;
// Upper bound for kSetVolume: a number of 100 is written, while 101 leaves the volume as it was.
constexpr DWORD kVolumeMax = 100;

// Whether the registry took a write; when not, the error it carries is left
// as the thread's last error.
bool Written(HRESULT result) {
  // The HRESULT is mapped to a Win32 code so callers can report it through GetLastError, as main
  // does when PublishStartState fails.
  if (FAILED(result)) SetLastError(ce::Win32ErrorOf(result));
  return SUCCEEDED(result);
}

bool SetNumber(const char16_t* name, DWORD value) {
  return Written(RegistrySetDWORD(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, value));
}

bool SetText(const char16_t* name, const char16_t* text) {
  return Written(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, name, text));
}

DWORD Number(const char16_t* name) { return melvane::ReadMailboxDword(name); }

bool HasValue(const char16_t* name) {
  HKEY key = nullptr;
  // A key that cannot be opened counts as no value.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, 0, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  // With no data buffer and a size pointer, the query only asks whether the value exists; any
  // error counts as absent.
  const bool there = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return there;
}

// The first now-playing song's tags, published as playing. The shell keeps
// each song's title in the album column and its album in the title column,
// so they are read back crosswise. An empty list publishes empty tags.
void PlayFirstOfNowPlaying() {
  // The same mask goes to the query and to offsetOf, so the offsets are those of records holding
  // just these three fields.
  constexpr uint32_t kMask =
      melvane::FID_NOWPLAYING_TITLE | melvane::FID_NOWPLAYING_ALBUM | melvane::FID_NOWPLAYING_ARTIST;
  std::u16string title, album, artist;
  melvane::Database tables;
  melvane::QueryResult query;
  query.viewId = melvane::TID_NOWPLAYING;
  query.fieldMask = kMask;
  // If init fails, the query fails or the list has no records, the three strings stay empty and
  // are still published below.
  if (tables.init() && tables.query(query) == melvane::kMvdbOk && query.recordCount > 0) {
    const melvane::TableSpec& layout = melvane::NowPlayingLayout();
    const uint8_t* first = query.records[0];
    album = melvane::RecordText(first, layout.offsetOf(kMask, melvane::FID_NOWPLAYING_TITLE));
    title = melvane::RecordText(first, layout.offsetOf(kMask, melvane::FID_NOWPLAYING_ALBUM));
    artist = melvane::RecordText(first, layout.offsetOf(kMask, melvane::FID_NOWPLAYING_ARTIST));
  }
  SetText(melvane::kTitle, title.c_str());
  SetText(melvane::kAlbum, album.c_str());
  SetText(melvane::kArtist, artist.c_str());
  // Index 0 names the first song, whose tags were just written, and the status comes after the
  // tags. Write failures here are not reported.
  SetNumber(melvane::kNowPlayingIndex, 0);
  SetNumber(melvane::kStatus, melvane::kRawPlaying);
}

}  // namespace

bool PublishStartState() {
  struct NumberValue {
    const char16_t* name;
    DWORD value;
  };
  struct TextValue {
    const char16_t* name;
    const char16_t* text;
  };
  // One tick count stamps both update values, so they read the same time at start.
  const DWORD now = GetTickCount();
  const NumberValue numbers[] = {{melvane::kPosition, 0},
                                 {melvane::kDuration, 0},
                                 {melvane::kAvailable, 0},
                                 {melvane::kVolume, kStartVolume},
                                 {melvane::kSetting, 0},
                                 {melvane::kNowPlayingIndex, 0},
                                 {melvane::kUserPlaylistUpdate, now},
                                 {melvane::kMediaUpdate, now},
                                 {melvane::kMediaSearching, 0}};
  const TextValue texts[] = {{melvane::kTitle, u""},
                             {melvane::kArtist, u""},
                             {melvane::kAlbum, u""},
                             {melvane::kMessageString, u""},
                             {melvane::kUnknownArtist, u"Unknown Artist"},
                             {melvane::kUnknownAlbum, u"Unknown Album"},
                             {melvane::kUnknownGenre, u"Unknown Genre"},
                             {melvane::kUnknownComposer, u"Unknown Composer"}};
  bool written = true;
  // The write comes before `&& written`, so every value is still tried after a failure; `written
  // && SetNumber(...)` would skip the rest.
  for (const auto& [name, value] : numbers) written = SetNumber(name, value) && written;
  for (const auto& [name, text] : texts) written = SetText(name, text) && written;
  // The storage cards are those of the library on the music volume, which
  // the library's writer publishes; a phone without a library has none.
  if (!HasValue(melvane::kAvailableStorageCard)) written = SetText(melvane::kAvailableStorageCard, u"") && written;
  // Last, so that whoever waits for the ready status finds the rest in place.
  return SetNumber(melvane::kStatus, melvane::kRawReady) && written;
}

void ApplyCommand(const HeardCommand& command) {
  const DWORD index = Number(melvane::kNowPlayingIndex);
  const DWORD setting = Number(melvane::kSetting);
  // Only the low 16 bits choose the command; the upper bits are kept in the log line.
  switch (command.word & 0xFFFFu) {
    case melvane::kPlay: SetNumber(melvane::kStatus, melvane::kRawPlaying); break;
    case melvane::kLoadAllSongs:
      SetNumber(melvane::kNowPlayingIndex, 0);
      SetNumber(melvane::kStatus, melvane::kRawPlaying);
      break;
    case melvane::kReloadList:
    case melvane::kReloadListPlay: PlayFirstOfNowPlaying(); break;
    case melvane::kPause: SetNumber(melvane::kStatus, melvane::kRawPaused); break;
    case melvane::kStop: SetNumber(melvane::kStatus, melvane::kRawStopped); break;
    case melvane::kNext: SetNumber(melvane::kNowPlayingIndex, index + 1); break;
    case melvane::kPrevious:
      // At index 0, Previous leaves the index at 0 rather than wrapping the unsigned DWORD to
      // 0xFFFFFFFF.
      if (index > 0) SetNumber(melvane::kNowPlayingIndex, index - 1);
      break;
    // XOR toggles the bit: a setting of 0 gains kSettingBit0, and a second command clears it
    // again.
    case melvane::kSwitchSettingBit0: SetNumber(melvane::kSetting, setting ^ melvane::kSettingBit0); break;
    case melvane::kShuffle: SetNumber(melvane::kSetting, melvane::WithShuffle(setting, command.number != 0)); break;
    case melvane::kRepeat:
      // Numbers above MP_REPEAT_ONE are dropped and the setting stays unchanged, so the cast only
      // ever sees values up to that member.
      if (command.number <= melvane::MP_REPEAT_ONE) {
        SetNumber(melvane::kSetting,
                  melvane::WithRepeat(setting, static_cast<melvane::MP_REPEAT_STATUS>(command.number)));
      }
      break;
    case melvane::kSetVolume:
      if (command.number <= kVolumeMax) SetNumber(melvane::kVolume, command.number);
      break;
    case melvane::kSeek: SetNumber(melvane::kPosition, command.number); break;
    case melvane::kPlayIndex: SetNumber(melvane::kNowPlayingIndex, command.number); break;
    case melvane::kEditPlaylist:
    case melvane::kAddPlaylist:
    case melvane::kRenamePlaylist:
    case melvane::kDeletePlaylist:
    case melvane::kAddToPlaylist:
    // Each playlist edit publishes a fresh tick count, so readers of kUserPlaylistUpdate see its
    // value change.
    case melvane::kCopyToPlaylist: SetNumber(melvane::kUserPlaylistUpdate, GetTickCount()); break;
    default:
      // DRM information and the activation notice have nothing to show here.
      break;
  }
}

std::string CommandLogLine(const HeardCommand& command) {
  char word[16];
  // The 16-byte buffer holds "0x", eight hex digits and the terminator. For example, word
  // 0x00010012 prints as "0x00010012" with code 18.
  std::snprintf(word, sizeof word, "0x%08X", command.word);
  const DWORD code = command.word & 0xFFFFu;
  std::string value = device::kNoCommandValue;
  // Codes that CommandValueOf does not know are logged with device::kNoCommandValue, the same as
  // codes that carry no value.
  switch (melvane::CommandValueOf(code).value_or(melvane::CommandValue::kNone)) {
    case melvane::CommandValue::kNumber: value = std::to_string(command.number); break;
    case melvane::CommandValue::kText: value = ce::Utf16ToUtf8(command.text); break;
    case melvane::CommandValue::kNone: break;
  }
  return std::string(word) + "\t" + std::to_string(code) + "\t" + value;
}

}  // namespace velora::fakes
