// The scripts' remote control of the audio manager: it starts and hooks
// the program, sends it commands through the back end, reads the current
// song list of its music database, and turns each change of the fifteen
// values it watches into one of its nine events, fired on the UI thread in
// the order the changes were reported.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/registry/registry_notify.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/music_database/music_database.h"
#include "services/media/music_property_info.h"

namespace Velora::Services::Melvane {

class AcMV;

class MusicPlayer {
 public:
  // The program's player, made on the UI thread at first use with the
  // program's back end and music tables.
  static MusicPlayer& Instance();
  // Deletes the program's player when there is one (an exit step): its
  // notifications close. The back end stays for its own end.
  static void DestroyInstance();

  // For tests: another back end (null for none), other tables and another
  // random source.
  MusicPlayer(AcMV* backend, Database& tables, database::RandomSource random);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  bool Launch();
  bool Hook();
  bool IsHooked() const;
  bool ReloadList(int32_t number);
  bool ReloadListPlay(int32_t number);
  database::MusicDatabase& Database() { return database_; }

  // The song at position i of the current list; empty outside it.
  Velora::string GetSongTitle(int32_t i) const;
  Velora::string GetSongArtist(int32_t i) const;
  Velora::string GetSongAlbum(int32_t i) const;
  Velora::string GetSongAlbumArt(int32_t i) const;
  Velora::string GetSongFilePath(int32_t i) const;
  // False, leaving `info` as it was, when the audio manager's index lies
  // outside the list.
  bool GetCurInfo(MusicPropertyInfo& info);

  bool StartPlay();
  bool PlayPause();
  bool Stop();
  bool Forward();
  bool Rewind();
  bool SetTimePos(int32_t seconds);
  MP_STATUS GetStatus() const;
  bool GetShuffle();
  // Shuffles the play order from the current track, or puts it back, and
  // tells the audio manager.
  void SetShuffle(bool on);
  MP_REPEAT_STATUS GetRepeat();
  void SetRepeat(MP_REPEAT_STATUS mode);
  int32_t GetCurTrackIndex();
  void SetCurTrackIndex(int32_t index);
  int32_t GetCurTrackDuration();
  int32_t GetCurTrackPosition();
  void ShowDRMInfo(const Velora::string& path);
  void Activated();
  void AddPlaylist();
  // The identifiers are "ID" and the playlist's number.
  void EditPlaylist(const Velora::string& id);
  void DeletePlaylist(const Velora::string& id);
  void RenamePlaylist(const Velora::string& id);
  void CopytoPlaylist(const Velora::string& id);
  void AddtoPlaylist(const Velora::string& text);
  // The audio manager offers no such screen; nothing happens.
  void OpenSonrixMusic() {}
  void OpenSonrixMusic_by_Artist(const Velora::string&) {}

  zentrix::event<void(Velora::string, Velora::string, double)> onPositionChange;
  zentrix::event<void(Velora::string, unsigned int)> onDurationChange;
  zentrix::event<void(MP_STATUS)> onPlayStatusChange;
  zentrix::event<void(int)> onPlayingIndexChange;
  zentrix::event<void(MP_REPEAT_STATUS, bool)> onSettingChange;
  zentrix::event<void()> onListChange;
  zentrix::event<void(int)> onMediaSearching;
  zentrix::event<void(Velora::string)> onMessageStr;
  zentrix::event<void(Velora::string)> onPlaySpecificMediaPath;

  // One watched value: its place in the table selects its handling.
  struct Watch {
    size_t index = 0;
    MusicPlayer* owner = nullptr;
    HREGNOTIFY notification = nullptr;
  };
  static constexpr size_t kWatchedValues = 15;

 private:
  static void Changed(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);
  void OnChange(size_t index, const BYTE* data, DWORD size);
  void Post(boost::function<void()> call);
  void SettingChanged(MP_REPEAT_STATUS repeat, bool shuffle);
  void PlayMediaPath(const Velora::string& path);
  bool HookFirst();

  AcMV* backend_ = nullptr;
  database::MusicDatabase database_;
  int32_t ownerId_ = 0;
  std::array<Watch, kWatchedValues> watches_;
};

}  // namespace Velora::Services::Melvane
