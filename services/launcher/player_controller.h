// The launcher's remote control of the audio manager: the now-playing
// values as ready-made texts and numbers with change events (read only: the
// mailbox's values are the audio manager's to write), and the five
// commands play, pause, next, previous and load all songs. It shares nothing
// with the music player but the mailbox: its own command counter, no hook of
// the player's status, and it starts the audio manager only when asked.
#pragma once

#include <memory>

#include "foundation/io/registry_key.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"
#include "services/machine_status/registryvalue.h"

namespace Zeq::Services::Launcher {

class PlayerController {
 public:
  using TextValue = Velora::Services::RegistryValue<Velora::string>;
  using TimeValue = Velora::Services::RegistryValue<unsigned int, Velora::string>;
  using NumberValue = Velora::Services::RegistryValue<unsigned int>;

  // Built at the first call (UI thread), which registers End as an exit
  // handler: its watches close while the dispatcher they post to is still
  // there. A call made while it is being built throws Velora::TextException;
  // a build that threw is tried again at the next call.
  static PlayerController& Instance();
  // Ends the controller of the process, when there is one; the next
  // Instance builds a new one. UI thread.
  static void End();

  PlayerController(const PlayerController&) = delete;
  PlayerController& operator=(const PlayerController&) = delete;

  // Writes a command without value: 1 on success, 0 when the mailbox cannot
  // be opened (the counter stays) or written (it has moved on).
  BOOL SetCommand(uint32_t code);
  BOOL Play();
  BOOL Pause();
  BOOL PlayNextSong();
  BOOL PlayPreviousSong();
  bool LoadAllSongs();
  // Bits 0 and 1 of "available".
  bool IsNextSong() const;
  bool IsPrevSong() const;
  // Whether the audio manager's window exists.
  bool IsAduioEngin() const;
  // Starts the audio manager (whether or not it runs) and waits, in at most
  // 50 sleeps of 100 ms, for its window: 1 when it appeared.
  static BOOL LaunchAudio();

  TextValue& GetTitle() { return m_Title; }
  TextValue& GetArtistName() { return m_Artist; }
  // "-M:SS" of duration − position; "-0:00" once the position has passed
  // the duration.
  TimeValue& GetRemainTime() { return m_RemainTime; }
  // "M:SS" of the duration.
  TimeValue& GetDuration() { return m_Duration; }
  NumberValue& GetPlayingIndex() { return m_PlayingIndex; }
  // The raw status the audio manager publishes.
  NumberValue& GetStatus() { return m_Status; }

 private:
  PlayerController();

  std::shared_ptr<RegistryKey> m_Key;
  TextValue m_Title;
  TextValue m_Artist;
  TimeValue m_RemainTime;
  TimeValue m_Duration;
  NumberValue m_PlayingIndex;
  NumberValue m_Status;
};

}  // namespace Zeq::Services::Launcher
