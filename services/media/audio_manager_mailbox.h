// The registry key through which the shell and the audio manager, a program
// of its own, talk: the names of its values, the command codes with the kind
// of value each carries, and how the values the audio manager publishes are
// decoded. Nothing here writes; see mailbox_writer.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"

namespace Velora::Services::Melvane {

// Under HKEY_LOCAL_MACHINE; the audio manager keeps the key, the shell never
// creates or deletes it.
inline constexpr char16_t kMailboxKey[] = u"\\Software\\Zeq\\Melvane_Eng\\information";
inline constexpr char16_t kAudioManagerWindow[] = u"MELVANE_ENG";
inline constexpr char16_t kAudioManagerProgram[] = u"\\Windows\\Melvane_eng.exe";
inline constexpr char16_t kAudioManagerParameters[] = u"minimize";

// Written by the shell.
inline constexpr char16_t kCommand[] = u"command";
inline constexpr char16_t kCommandValue[] = u"command_value";
inline constexpr char16_t kCommandValueString[] = u"command_value_string";

// Published by the audio manager.
inline constexpr char16_t kStatus[] = u"status";
inline constexpr char16_t kPosition[] = u"position";
inline constexpr char16_t kDuration[] = u"duration";
inline constexpr char16_t kTitle[] = u"title";
inline constexpr char16_t kArtist[] = u"artist";
inline constexpr char16_t kAlbum[] = u"album";
inline constexpr char16_t kAvailable[] = u"available";
inline constexpr char16_t kVolume[] = u"volumn";  // the audio manager spells it so
inline constexpr char16_t kSetting[] = u"setting";
inline constexpr char16_t kNowPlayingIndex[] = u"nowplaying_index";
inline constexpr char16_t kUserPlaylistUpdate[] = u"user_playlist_update_tickcount";
inline constexpr char16_t kMediaUpdate[] = u"Media_update_tickcount";
inline constexpr char16_t kMediaSearching[] = u"Media_searching";
inline constexpr char16_t kMessageString[] = u"Message_String";
inline constexpr char16_t kUnknownArtist[] = u"Unknown_Artist_str";
inline constexpr char16_t kUnknownAlbum[] = u"Unknown_Album_str";
inline constexpr char16_t kUnknownGenre[] = u"Unknown_Genre_str";
inline constexpr char16_t kUnknownComposer[] = u"Unknown_Composer_str";
inline constexpr char16_t kAvailableStorageCard[] = u"available_storage_card";

// The longest text read from the mailbox, terminator not counted.
constexpr size_t kMailboxTextMax = 259;

enum CommandCode : uint16_t {
  kPlay = 1,
  kLoadAllSongs = 2,
  kPause = 3,
  kStop = 4,
  kNext = 5,
  kPrevious = 7,
  kSwitchSettingBit0 = 9,
  kShuffle = 10,
  kRepeat = 11,
  kSetVolume = 13,
  kSeek = 17,
  kPlayIndex = 18,
  kReloadList = 19,
  kEditPlaylist = 20,
  kAddPlaylist = 21,
  kRenamePlaylist = 22,
  kDeletePlaylist = 23,
  kAddToPlaylist = 24,
  kCopyToPlaylist = 25,
  kShowDrmInfo = 26,
  kActivated = 27,
  kReloadListPlay = 28,
};

// What goes with a command: nothing, "command_value" or "command_value_string".
enum class CommandValue { kNone, kNumber, kText };

// nullopt for a code that is never sent (0, 6, 8, 12, 14 to 16, above 28).
std::optional<CommandValue> CommandValueOf(uint32_t code);

// The word written to "command": the writer's counter in the high half, the
// code cut to 16 bits in the low half.
constexpr DWORD CommandWord(uint16_t counter, uint32_t code) { return (DWORD{counter} << 16) | (code & 0xFFFFu); }

// The number of a playlist identifier "ID<digits>": the text after its first
// two characters read as a signed decimal; 0 when there are no digits there.
int32_t PlaylistNumber(std::u16string_view id);

// MP_STATUS: the player's status.
enum MP_STATUS : uint32_t {
  MP_STATUS_UNKNOWN = 0,
  MP_STATUS_SEARCHING = 1,
  MP_STATUS_STOPPED = 2,
  MP_STATUS_PLAYING = 3,
  MP_STATUS_PAUSED = 4,
  MP_STATUS_NOMUSIC = 5,
  MP_STATUS_CLOSE = 6,
  MP_STATUS_READY = 7,
};

enum MP_REPEAT_STATUS : uint32_t { MP_REPEAT_OFF = 0, MP_REPEAT_ON = 1, MP_REPEAT_ONE = 2 };

// The raw "status" codes the audio manager publishes.
enum RawStatus : DWORD {
  kRawSearching = 1,
  kRawReady = 2,
  kRawNoMusic = 3,
  kRawPlaying = 4,
  kRawPaused = 5,
  kRawStopped = 6,
  kRawClosed = 7,
};

// nullopt for a raw status without meaning (0, above 7).
std::optional<MP_STATUS> PlayerStatusOf(DWORD rawStatus);
// The debug line's tag for a change to that raw status; empty when it has none.
std::u16string_view StatusTag(DWORD rawStatus);

// The play-mode bits of "setting".
constexpr DWORD kSettingBit0 = 0x1;
constexpr DWORD kSettingRepeatAll = 0x2;
constexpr DWORD kSettingShuffle = 0x4;
constexpr DWORD kSettingRepeatOne = 0x40;

// The bits of "available".
constexpr DWORD kAvailableNext = 0x1;
constexpr DWORD kAvailablePrevious = 0x2;

// Repeat all wins when both repeat bits are set.
MP_REPEAT_STATUS RepeatOf(DWORD setting);
bool ShuffleOf(DWORD setting);
// The setting with its repeat or shuffle bits made to say so; other bits kept.
DWORD WithRepeat(DWORD setting, MP_REPEAT_STATUS repeat);
DWORD WithShuffle(DWORD setting, bool shuffle);

// A mailbox value as it reads now; 0 when it cannot be read.
DWORD ReadMailboxDword(const char16_t* name);
// A mailbox text; nullopt when it is missing or longer than kMailboxTextMax.
std::optional<Velora::string> TryReadMailboxText(const char16_t* name);
// The same with `fallback` in place of nullopt.
Velora::string ReadMailboxText(const char16_t* name, const Velora::string& fallback = Velora::string());

}  // namespace Velora::Services::Melvane
