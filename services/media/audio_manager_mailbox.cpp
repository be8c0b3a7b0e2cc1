/*
 * Decodes and reads the mailbox the shell shares with the audio manager: the kind of value each
 * command code carries, a playlist identifier's number, the raw status mapped to the player's
 * status and a debug tag, and the repeat and shuffle bits of "setting". Every read is under
 * HKEY_LOCAL_MACHINE at kMailboxKey and gives 0, nullopt or a fallback on failure.
 */
#include "services/media/audio_manager_mailbox.h"

#include <array>

#include "platform/ce/registry/registry.h"

namespace Velora::Services::Melvane {

std::optional<CommandValue> CommandValueOf(uint32_t code) {
  switch (code) {
    case kPlay:
    case kLoadAllSongs:
    case kPause:
    case kStop:
    case kNext:
    case kPrevious:
    case kAddPlaylist:
    case kActivated: return CommandValue::kNone;
    case kSwitchSettingBit0:
    case kShuffle:
    case kRepeat:
    case kSetVolume:
    case kSeek:
    case kPlayIndex:
    case kReloadList:
    case kEditPlaylist:
    case kRenamePlaylist:
    case kDeletePlaylist:
    case kCopyToPlaylist:
    case kReloadListPlay: return CommandValue::kNumber;
    case kAddToPlaylist:
    case kShowDrmInfo: return CommandValue::kText;
    default: return std::nullopt;
  }
}

// Fewer than two characters leaves no digits, so the result is 0; the two skipped characters are
// not checked, so "ID12" and "xx12" both give 12.
int32_t PlaylistNumber(std::u16string_view id) {
  if (id.size() < 2) return 0;
  std::u16string_view digits = id.substr(2);
  bool negative = false;
  if (!digits.empty() && (digits.front() == u'-' || digits.front() == u'+')) {
    negative = digits.front() == u'-';
    digits.remove_prefix(1);
  }
  // Wider than the result, so that a long run of digits wraps as the C
  // library's conversion would rather than overflowing.
  uint32_t number = 0;
  for (const char16_t c : digits) {
    // Reading stops at the first non-digit: "ID-12ab" gives -12 and "ID+" gives 0.
    if (c < u'0' || c > u'9') break;
    number = number * 10u + static_cast<uint32_t>(c - u'0');
  }
  // Negation is done in unsigned arithmetic, then cast: "ID-5" gives 0u − 5 = 0xFFFFFFFB, which
  // reads as -5.
  return static_cast<int32_t>(negative ? 0u - number : number);
}

std::optional<MP_STATUS> PlayerStatusOf(DWORD rawStatus) {
  static constexpr std::array<MP_STATUS, 7> kByRaw = {MP_STATUS_SEARCHING,
                                                      MP_STATUS_READY,
                                                      MP_STATUS_NOMUSIC,
                                                      MP_STATUS_PLAYING,
                                                      MP_STATUS_PAUSED,
                                                      MP_STATUS_STOPPED,
                                                      MP_STATUS_CLOSE};
  // kByRaw is indexed by raw − 1 in RawStatus order, so raw 4 (kRawPlaying) picks kByRaw[3],
  // MP_STATUS_PLAYING; the range check keeps 0 and anything above 7 off the table.
  if (rawStatus < kRawSearching || rawStatus > kRawClosed) return std::nullopt;
  return kByRaw[rawStatus - 1];
}

std::u16string_view StatusTag(DWORD rawStatus) {
  // Searching and no-music have no tag and fall to the default along with unknown codes.
  switch (rawStatus) {
    case kRawReady: return u"[KQV_STATUS_READY]";
    case kRawPlaying: return u"[KQV_STATUS_PLAY]";
    case kRawPaused: return u"[KQV_STATUS_PAUSE]";
    case kRawStopped: return u"[KQV_STATUS_STOP]";
    case kRawClosed: return u"<-- UNHOOKED!!! -->";
    default: return {};
  }
}

MP_REPEAT_STATUS RepeatOf(DWORD setting) {
  if ((setting & kSettingRepeatAll) != 0) return MP_REPEAT_ON;
  if ((setting & kSettingRepeatOne) != 0) return MP_REPEAT_ONE;
  return MP_REPEAT_OFF;
}

bool ShuffleOf(DWORD setting) { return (setting & kSettingShuffle) != 0; }

DWORD WithRepeat(DWORD setting, MP_REPEAT_STATUS repeat) {
  // Both repeat bits are cleared first, so going from one to all never leaves both set, and
  // MP_REPEAT_OFF ends with neither.
  setting &= ~(kSettingRepeatAll | kSettingRepeatOne);
  if (repeat == MP_REPEAT_ON) setting |= kSettingRepeatAll;
  if (repeat == MP_REPEAT_ONE) setting |= kSettingRepeatOne;
  return setting;
}

DWORD WithShuffle(DWORD setting, bool shuffle) {
  return shuffle ? setting | kSettingShuffle : setting & ~kSettingShuffle;
}

DWORD ReadMailboxDword(const char16_t* name) {
  DWORD value = 0;
  // A failed read and a stored 0 both give 0, so callers cannot tell them apart.
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kMailboxKey, name, &value))) return 0;
  return value;
}

std::optional<Velora::string> TryReadMailboxText(const char16_t* name) {
  // One slot beyond kMailboxTextMax holds the terminator, and the buffer starts zeroed.
  std::array<char16_t, kMailboxTextMax + 1> text{};
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kMailboxKey, name, text.data(), text.size()))) return std::nullopt;
  // Forcing the last slot to the terminator bounds the copy below even if the read filled the
  // buffer without one.
  text.back() = u'\0';
  return Velora::string(text.data());
}

Velora::string ReadMailboxText(const char16_t* name, const Velora::string& fallback) {
  return TryReadMailboxText(name).value_or(fallback);
}

}  // namespace Velora::Services::Melvane
