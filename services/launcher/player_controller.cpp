/*
 * Reads the now-playing values from the audio manager's mailbox key and sends commands to it. Each
 * value is watched on that key and turned into text or a number by its own reader function.
 * Instance builds the controller through MadeUntilExit and refuses a call made while that build is
 * under way. Every command first checks that the mailbox key opens, then sends through one writer
 * shared by the whole process, logging each step. IsAduioEngin and LaunchAudio find or start the
 * audio manager's window without using the mailbox.
 */
#include "services/launcher/player_controller.h"

#include <type_traits>

#include "foundation/base/made_until_exit.h"
#include "foundation/base/text_exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/audio_manager_start.h"
#include "services/media/mailbox_writer.h"

namespace Zeq::Services::Launcher {
namespace {

namespace melvane = Velora::Services::Melvane;

// The controller's own counter, for the life of the process; a missing
// mailbox does not move it.
melvane::MailboxWriter& Writer() {
  // Nothing of it ends after main: it holds no resource.
  static_assert(std::is_trivially_destructible_v<melvane::MailboxWriter>);
  // A function-local static made by the first command; every command of the process moves the same
  // counter.
  static melvane::MailboxWriter writer({.countWhenKeyMissing = false, .flush = true});
  return writer;
}

// Splits whole seconds into minutes and leftover seconds: 125 gives 2 and 5, shown as "2:05" with
// "%d:%02d".
Velora::string MinutesAndSeconds(const char16_t* format, unsigned int seconds) {
  Velora::string text;
  text.format(format, seconds / 60, seconds % 60);
  return text;
}

// The value passed in is ignored; the duration is read afresh from the mailbox, so 200 seconds
// gives "3:20".
Velora::string DurationText(const unsigned int&) {
  PlayerController::Instance();
  return MinutesAndSeconds(u"%d:%02d", melvane::ReadMailboxDword(melvane::kDuration));
}

// The clamp keeps the unsigned subtraction from wrapping: duration 180 and position 200 give 0
// ("-0:00"), while position 50 gives 130 ("-2:10").
Velora::string RemainingText(const unsigned int&) {
  PlayerController::Instance();
  const DWORD duration = melvane::ReadMailboxDword(melvane::kDuration);
  const DWORD position = melvane::ReadMailboxDword(melvane::kPosition);
  return MinutesAndSeconds(u"-%d:%02d", position > duration ? 0 : duration - position);
}

}  // namespace

// All six values share one key object; the remaining time watches the position, so it changes as
// playback moves, but its text reads the duration too.
PlayerController::PlayerController()
    : m_Key(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, melvane::kMailboxKey)),
      m_Title(m_Key, melvane::kTitle, &Velora::Services::IdentityReader<Velora::string>),
      m_Artist(m_Key, melvane::kArtist, &Velora::Services::IdentityReader<Velora::string>),
      m_RemainTime(m_Key, melvane::kPosition, &RemainingText),
      m_Duration(m_Key, melvane::kDuration, &DurationText),
      m_PlayingIndex(m_Key, melvane::kNowPlayingIndex, &Velora::Services::IdentityReader<unsigned int>),
      m_Status(m_Key, melvane::kStatus, &Velora::Services::IdentityReader<unsigned int>) {}

PlayerController& PlayerController::Instance() {
  // A reader of a value being built calls back in here, and is refused.
  static bool building = false;
  // The flag is set only inside the factory, so a nested call that reaches the factory throws
  // instead of building a second controller; both exits clear it.
  return Velora::MadeUntilExit<PlayerController>::Get("now-playing controller", [] {
    if (building) throw Velora::TextException("PlayerController::Instance called while the controller is being built");
    building = true;
    try {
      std::unique_ptr<PlayerController> made(new PlayerController());
      building = false;
      return made;
    } catch (...) {
      building = false;
      throw;
    }
  });
}

void PlayerController::End() {
  VELORA_ASSERT(OnUiThread());
  Velora::MadeUntilExit<PlayerController>::End();
}

BOOL PlayerController::SetCommand(uint32_t code) {
  NKDbgPrintfW(u"+[PlayerController::SetCommand] cmd: %d\r\n", code);
  HKEY key = nullptr;
  // The key is opened only to learn that the mailbox exists and is closed at once; the writer does
  // the write.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, 0, 0, &key) != ERROR_SUCCESS) {
    NKDbgPrintfW(u"[PlayerController::SetCommand] <Error> Open registry failed!\r\n");
    return 0;
  }
  RegCloseKey(key);
  NKDbgPrintfW(u"[PlayerController::SetCommand] open MY_MUSIC_ENG_INFORMATION_SUBKEY successfully.\r\n");
  if (!Writer().Send(code)) {
    NKDbgPrintfW(
        u"[PlayerController::SetCommand] <Error> set registry value failed! Creating the plyaing list failed!\r\n");
    return 0;
  }
  NKDbgPrintfW(u"[PlayerController::SetCommand] set command to %d (%d)successfully.\r\n", Writer().LastWord(), code);
  NKDbgPrintfW(u"-[PlayerController::SetCommand] cmd: %d\r\n", code);
  return 1;
}

BOOL PlayerController::Play() {
  NKDbgPrintfW(u"[PlayerController::Play]\r\n");
  return SetCommand(melvane::kPlay);
}

BOOL PlayerController::Pause() {
  NKDbgPrintfW(u"[PlayerController::Pause]\r\n");
  return SetCommand(melvane::kPause);
}

BOOL PlayerController::PlayNextSong() {
  NKDbgPrintfW(u"[PlayerController::PlayNextSong]\r\n");
  return SetCommand(melvane::kNext);
}

BOOL PlayerController::PlayPreviousSong() {
  NKDbgPrintfW(u"[PlayerController::PlayPreviousSong]\r\n");
  return SetCommand(melvane::kPrevious);
}

bool PlayerController::LoadAllSongs() {
  NKDbgPrintfW(u"+[PlayerController::LoadAllSongs]\r\n");
  // SetCommand answers only 0 or 1, so comparing with 1 gives the bool.
  const bool success = SetCommand(melvane::kLoadAllSongs) == 1;
  NKDbgPrintfW(u"_[PlayerController::LoadAllSongs] Success? %d\r\n", success ? 1 : 0);
  return success;
}

// Read afresh on each call; "available" of 3 sets both bits, so next and previous both answer
// true.
bool PlayerController::IsNextSong() const { return (melvane::ReadMailboxDword(melvane::kAvailable) & 0x1) != 0; }

bool PlayerController::IsPrevSong() const { return (melvane::ReadMailboxDword(melvane::kAvailable) & 0x2) != 0; }

bool PlayerController::IsAduioEngin() const {
  NKDbgPrintfW(u"+[PlayerController::IsAduioEngin]\r\n");
  // A null class name matches a window of any class that has this title.
  const bool exists = FindWindowW(nullptr, melvane::kAudioManagerWindow) != nullptr;
  NKDbgPrintfW(u"-[PlayerController::IsAduioEngin] Exist? %d\r\n", exists ? 1 : 0);
  return exists;
}

BOOL PlayerController::LaunchAudio() {
  NKDbgPrintfW(u"+[PlayerController::LaunchAudio]\r\n");
  const BOOL result = melvane::StartAudioManagerAndWait() ? 1 : 0;
  if (result) NKDbgPrintfW(u"[PlayerController::LaunchAudio] Launch audio manage engine successfully\r\n");
  NKDbgPrintfW(u"-[PlayerController::LaunchAudio]\r\n");
  return result;
}

}  // namespace Zeq::Services::Launcher
