// The music player's back end: it speaks the audio manager's mailbox
// protocol with its own command counter, and keeps what the player and the
// registry notification thread share: whether the audio manager runs and
// is hooked, and its last known status, each one atomic word.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/strings/bstring.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/mailbox_writer.h"

namespace Velora::Services::Melvane {

class AcMV {
 public:
  AcMV() = default;
  AcMV(const AcMV&) = delete;
  AcMV& operator=(const AcMV&) = delete;

  // The program's one back end.
  static AcMV& Instance();

  void SetHooked(bool hooked) { hooked_.store(hooked); }
  bool IsHooked() const { return hooked_.load(); }
  void SetStatus(MP_STATUS status) { status_.store(status); }
  MP_STATUS GetStatus() const { return status_.load(); }
  DWORD Volume() const { return volume_; }

  // Starts the audio manager when its window is missing; always 1.
  int Launch();
  // Reads the audio manager's state; answers whether it is hooked.
  bool Hook();
  // Lets go of the audio manager; always 1.
  int UnHook();
  // Decides on the raw status read now: ready loads all songs, paused or
  // stopped plays, playing needs nothing; 0 for any other status.
  int StartPlay();
  // Decides on the cached status: stopped or paused plays, playing pauses.
  int PlayPause();
  int Stop();
  int Forward();
  int Rewind();
  // Steps the audio manager's volume by 5: 0 and nothing sent from 100 or
  // more up, or from 0 down. A step down never goes below 0.
  int VolumeUp();
  int VolumeDown();
  int ReloadList(DWORD number);
  int ReloadListPlay(DWORD number);
  // The current track's tags into a buffer of `count` characters, terminator
  // included; 1 when the tag could be read and fits.
  int GetTitle(char16_t* buffer, DWORD count);
  int GetAlbum(char16_t* buffer, DWORD count);
  int GetArtist(char16_t* buffer, DWORD count);
  // 1 and *seconds set when the value can be read; *seconds untouched otherwise.
  int GetPosition(DWORD* seconds);
  int GetDuration(DWORD* seconds);
  int SetTimePos(DWORD seconds);
  // The volume as it reads now; 0 when it cannot be read.
  DWORD GetVolume();
  // Asks the audio manager to flip bit 0 of its setting.
  int ToggleSetting();
  DWORD GetSettingBit();
  // Whether a next track exists (1), or a previous one (2); 0 when not.
  DWORD GetForward();
  DWORD GetRewind();
  // 0 when it cannot be read.
  DWORD GetCurTrackIndex();
  int SetCurTrackIndex(DWORD index);
  MP_REPEAT_STATUS GetRepeat();
  int SetRepeat(MP_REPEAT_STATUS mode);
  bool GetShuffle();
  int SetShuffle(bool on);
  int EditPlaylist(DWORD number);
  int AddPlaylist();
  int DeletePlaylist(DWORD number);
  int RenamePlaylist(DWORD number);
  int CopytoPlaylist(DWORD number);
  int AddtoPlaylist(const Velora::string& text);
  int ShowDRMInfo(const Velora::string& path);
  int Activated();
  // The audio manager's names for a missing artist, album, genre and
  // composer; a name that cannot be read stays empty. 1 when the composer's
  // name, read last, could be read.
  int GetUnknownStrings(Velora::string* artist, Velora::string* album, Velora::string* genre, Velora::string* composer);

 private:
  int Send(uint32_t code);
  int Send(uint32_t code, DWORD value);
  int Send(uint32_t code, const Velora::string& text);

  std::atomic<bool> hooked_{false};
  std::atomic<MP_STATUS> status_{MP_STATUS_STOPPED};
  DWORD volume_ = 0;  // UI thread
  // A missing mailbox drops the command but still moves the counter.
  MailboxWriter writer_{{.countWhenKeyMissing = true, .flush = false}};
};

}  // namespace Velora::Services::Melvane
