/*
 * Watches fifteen registry values, each through a Watch whose address is the user data of its
 * notification. The static Changed routes each change to OnChange on the platform's notification
 * thread. There OnChange decodes the value, writes only the back end's atomic words, and posts the
 * matching event to the UI thread under ownerId_. The destructor closes the notifications and
 * cancels the posts still queued. Commands go through HookFirst to the AcMV back end, and song
 * queries go to the MusicDatabase built over the given tables.
 */
#include "services/media/player/music_player.h"

#include <memory>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/media/debug_printf.h"
#include "services/media/library/song_tables.h"
#include "services/media/music_config.h"
#include "services/media/player/acmv.h"

namespace Velora::Services::Melvane {
namespace {

// This value is watched under the music settings key, not the mailbox key.
constexpr char16_t kAssignPlayMediaPath[] = u"assign_playmedia_path";

// Every entry is registered under HKEY_LOCAL_MACHINE.
struct WatchedValue {
  const char16_t* key;
  const char16_t* name;
};

// In the order whose places select each change's handling.
constexpr WatchedValue kWatched[MusicPlayer::kWatchedValues] = {
    {kMailboxKey, kStatus},
    {kMailboxKey, kPosition},
    {kMailboxKey, kDuration},
    {kMailboxKey, kAlbum},
    {kMailboxKey, kArtist},
    {kMailboxKey, kTitle},
    {kMailboxKey, kAvailable},
    {kMailboxKey, kVolume},
    {kMailboxKey, kSetting},
    {kMailboxKey, kNowPlayingIndex},
    {kMailboxKey, kUserPlaylistUpdate},
    {kMailboxKey, kMediaUpdate},
    {kMailboxKey, kMediaSearching},
    {kMailboxKey, kMessageString},
    {kMusicSettingsKey, kAssignPlayMediaPath},
};

// These numbers must match the places in kWatched, or changes are routed to the wrong handler.
// Places 3 to 7 (album, artist, title, available, volume) have no entry, so their changes reach
// the default case and are dropped.
enum WatchIndex : size_t {
  kStatusWatch = 0,
  kPositionWatch = 1,
  kDurationWatch = 2,
  kSettingWatch = 8,
  kNowPlayingIndexWatch = 9,
  kUserPlaylistWatch = 10,
  kMediaUpdateWatch = 11,
  kMediaSearchingWatch = 12,
  kMessageWatch = 13,
  kPlayMediaPathWatch = 14,
};

// Null data, or data shorter than four bytes, gives 0. memcpy reads the first four bytes without
// needing them aligned.
DWORD DwordOf(const BYTE* data, DWORD size) {
  DWORD value = 0;
  if (data != nullptr && size >= sizeof value) std::memcpy(&value, data, sizeof value);
  return value;
}

// A text value's data up to its terminator.
Velora::string TextOf(const BYTE* data, DWORD size) {
  // An odd trailing byte is dropped: 7 bytes give 3 characters. The text then stops at the first
  // NUL, so the 6 bytes of "ab" plus a NUL give "ab".
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (data != nullptr && !text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

// Traced: 125 seconds gives "2:05" with "%d:%02d" and "-2:05" with "-%d:%02d".
Velora::string MinutesSeconds(const char16_t* format, DWORD seconds) {
  Velora::string text;
  text.format(format, seconds / 60, seconds % 60);
  return text;
}

// The program's player; the UI thread's alone.
std::unique_ptr<MusicPlayer>& ProgramPlayer() {
  // A function-local static, so it starts empty. It is filled by Instance and emptied by
  // DestroyInstance.
  static std::unique_ptr<MusicPlayer> player;
  return player;
}

}  // namespace

MusicPlayer& MusicPlayer::Instance() {
  VELORA_ASSERT(OnUiThread());
  std::unique_ptr<MusicPlayer>& player = ProgramPlayer();
  if (!player) {
    // The random source wraps std::rand.
    player = std::make_unique<MusicPlayer>(
        &AcMV::Instance(), SongTables::Instance(), [] { return static_cast<uint32_t>(std::rand()); });
  }
  return *player;
}

void MusicPlayer::DestroyInstance() {
  VELORA_ASSERT(OnUiThread());
  ProgramPlayer().reset();
}

MusicPlayer::MusicPlayer(AcMV* backend, Melvane::Database& tables, database::RandomSource random)
    // The back end is set before any watch starts, so that the notification
    // thread only ever reads it.
    : backend_(backend), database_(tables, std::move(random)) {
  // Without a dispatcher, ownerId_ stays 0.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) ownerId_ = dispatcher->NewOwnerId();
  for (size_t i = 0; i < kWatchedValues; ++i) {
    // Index and owner are set before registering, since a notification may fire as soon as its
    // registration succeeds.
    watches_[i].index = i;
    watches_[i].owner = this;
    if (FAILED(RegistryNotifyCallback(HKEY_LOCAL_MACHINE,
                                      kWatched[i].key,
                                      kWatched[i].name,
                                      &Changed,
                                      &watches_[i],
                                      nullptr,
                                      &watches_[i].notification))) {
      // The first failure ends the loop, so later values are not watched. Their handles stay null,
      // and the destructor skips null handles.
      watches_[i].notification = nullptr;
      break;
    }
  }
  // Starts the database with the back end's shuffle setting, so its order matches before the first
  // setting change arrives.
  if (backend_ != nullptr) database_.SetShuffled(backend_->GetShuffle());
}

MusicPlayer::~MusicPlayer() {
  for (Watch& watch : watches_) {
    // A handle whose close fails is kept as it was.
    if (watch.notification != nullptr && SUCCEEDED(RegistryCloseNotification(watch.notification))) {
      watch.notification = nullptr;
    }
  }
  // Posts still queued would call a player that is gone.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
}

void MusicPlayer::Changed(HREGNOTIFY, void* userData, const BYTE* data, DWORD size) {
  const auto* watch = static_cast<const Watch*>(userData);
  // Changed is the static entry that RegistryNotifyCallback needs. It turns the user data back
  // into the Watch that was registered.
  if (watch == nullptr || watch->owner == nullptr) return;
  watch->owner->OnChange(watch->index, data, size);
}

// Posts are tagged with ownerId_ so that the destructor's Cancel can drop them.
void MusicPlayer::Post(boost::function<void()> call) { Dispatcher::Post(ownerId_, std::move(call)); }

// On the platform's notification thread: only the back end's atomic words
// are written here; everything else is carried to the UI thread.
void MusicPlayer::OnChange(size_t index, const BYTE* data, DWORD size) {
  // Every change is decoded as a DWORD. The text cases ignore this value and decode the data
  // themselves.
  const DWORD value = DwordOf(data, size);
  switch (index) {
    case kStatusWatch: {
      const auto status = PlayerStatusOf(value);
      // A status PlayerStatusOf cannot map is dropped whole: nothing is cached and nothing is
      // posted.
      if (!status) return;
      if (const std::u16string_view tag = StatusTag(value); !tag.empty()) {
        DebugPrintf(u"%s", std::u16string(tag));
      }
      if (backend_ != nullptr) {
        // A closed status clears the hooked flag before the status is stored.
        if (value == kRawClosed) backend_->SetHooked(false);
        backend_->SetStatus(*status);
      }
      Post([this, status = *status] { onPlayStatusChange(status); });
      return;
    }
    case kPositionWatch: {
      DWORD duration = 0;
      if (backend_ != nullptr) backend_->GetDuration(&duration);
      Velora::string elapsed;
      Velora::string remaining;
      double fraction = 0;
      // A position past the duration wraps the difference to a negative int32, which leaves both
      // texts empty and the fraction 0. With a duration of 200 and a position of 50, the texts are
      // "0:50" and "-2:30" and the fraction is 0.25; at a position of 210, 200 - 210 reads as -10
      // and the event gets empty texts.
      if (static_cast<int32_t>(duration - value) >= 0) {
        elapsed = MinutesSeconds(u"%d:%02d", value);
        remaining = MinutesSeconds(u"-%d:%02d", duration - value);
        // The guard keeps a 0:00 track from dividing by zero.
        if (duration != 0) fraction = static_cast<double>(value) / static_cast<double>(duration);
      }
      Post([this, elapsed, remaining, fraction] { onPositionChange(elapsed, remaining, fraction); });
      return;
    }
    case kDurationWatch: {
      // A duration of 200 gives "-3:20", and the raw seconds go along with it.
      const Velora::string text = MinutesSeconds(u"-%d:%02d", value);
      Post([this, text, value] { onDurationChange(text, value); });
      return;
    }
    case kSettingWatch: {
      const MP_REPEAT_STATUS repeat = RepeatOf(value);
      const bool shuffle = ShuffleOf(value);
      Post([this, repeat, shuffle] { SettingChanged(repeat, shuffle); });
      return;
    }
    case kNowPlayingIndexWatch: Post([this, value] { onPlayingIndexChange(static_cast<int>(value)); }); return;
    case kUserPlaylistWatch:
    case kMediaUpdateWatch: Post([this] { onListChange(); }); return;
    case kMediaSearchingWatch: Post([this, value] { onMediaSearching(static_cast<int>(value)); }); return;
    case kMessageWatch: {
      const Velora::string text = TextOf(data, size);
      // An empty message is not posted.
      if (text.length() == 0) return;
      Post([this, text] { onMessageStr(text); });
      return;
    }
    case kPlayMediaPathWatch: {
      const Velora::string path = TextOf(data, size);
      // An empty path is not posted.
      if (path.length() == 0) return;
      Post([this, path] { PlayMediaPath(path); });
      return;
    }
    // Places 3 to 7 end here.
    default: return;
  }
}

void MusicPlayer::SettingChanged(MP_REPEAT_STATUS repeat, bool shuffle) {
  // The database's shuffle flag is set before the scripts hear of the change.
  database_.SetShuffled(shuffle);
  onSettingChange(repeat, shuffle);
}

// The hook may start the audio manager and writes the placeholder names, so
// it runs here on the UI thread.
void MusicPlayer::PlayMediaPath(const Velora::string& path) {
  // Hook's result is not checked, so the event fires even when hooking fails.
  Hook();
  onPlaySpecificMediaPath(path);
}

bool MusicPlayer::Launch() {
  // Gives false when there is no back end, or when the back end is already hooked. In the hooked
  // case nothing is started and no placeholder is read.
  if (backend_ == nullptr || backend_->IsHooked()) return false;
  if (backend_->Launch() != 1) return false;
  Velora::string artist, album, genre, composer;
  // Names that cannot be read stay empty and are handed to the database as empty.
  backend_->GetUnknownStrings(&artist, &album, &genre, &composer);
  database_.SetPlaceholders(artist, album, genre, composer);
  return true;
}

bool MusicPlayer::Hook() {
  if (backend_ == nullptr) return false;
  if (!backend_->IsHooked()) Launch();
  return backend_->Hook();
}

// Gives true whenever a back end exists, however the hook turns out. So the five commands below
// are sent even when hooking fails.
bool MusicPlayer::HookFirst() {
  if (backend_ == nullptr) return false;
  if (!backend_->IsHooked()) Hook();
  return true;
}

bool MusicPlayer::IsHooked() const { return backend_ != nullptr && backend_->IsHooked(); }

bool MusicPlayer::ReloadList(int32_t number) {
  return backend_ != nullptr && backend_->ReloadList(static_cast<DWORD>(number)) == 1;
}

bool MusicPlayer::ReloadListPlay(int32_t number) {
  return backend_ != nullptr && backend_->ReloadListPlay(static_cast<DWORD>(number)) == 1;
}

Velora::string MusicPlayer::GetSongTitle(int32_t i) const {
  const auto song = database_.SongAt(i);
  return song ? song->Title : Velora::string();
}

Velora::string MusicPlayer::GetSongArtist(int32_t i) const {
  const auto song = database_.SongAt(i);
  return song ? song->Artist : Velora::string();
}

Velora::string MusicPlayer::GetSongAlbum(int32_t i) const {
  const auto song = database_.SongAt(i);
  return song ? song->Album : Velora::string();
}

Velora::string MusicPlayer::GetSongAlbumArt(int32_t i) const {
  const auto song = database_.SongAt(i);
  return song ? song->ArtPath : Velora::string();
}

Velora::string MusicPlayer::GetSongFilePath(int32_t i) const {
  const auto song = database_.SongAt(i);
  return song ? song->FilePath : Velora::string();
}

// All fields except Length come from the database's song at the back end's index. An index that
// cannot be read comes in as 0, the first song.
bool MusicPlayer::GetCurInfo(MusicPropertyInfo& info) {
  if (backend_ == nullptr) return false;
  const auto song = database_.SongAt(static_cast<int32_t>(backend_->GetCurTrackIndex()));
  if (!song) return false;
  info.Title = song->Title;
  info.Artist = song->Artist;
  info.Album = song->Album;
  info.Genre = song->Genre;
  info.Composer = song->Composer;
  info.Location = song->FilePath;
  DWORD duration = 0;
  backend_->GetDuration(&duration);
  // Traced: a duration of 65 gives "01:05", and an unreadable duration gives "00:00".
  info.Length = MinutesSeconds(u"%02d:%02d", duration);
  return true;
}

// HookFirst's true means backend_ is not null.
bool MusicPlayer::StartPlay() { return HookFirst() && backend_->StartPlay() == 1; }
bool MusicPlayer::PlayPause() { return HookFirst() && backend_->PlayPause() == 1; }
bool MusicPlayer::Stop() { return HookFirst() && backend_->Stop() == 1; }
bool MusicPlayer::Forward() { return HookFirst() && backend_->Forward() == 1; }
bool MusicPlayer::Rewind() { return HookFirst() && backend_->Rewind() == 1; }

bool MusicPlayer::SetTimePos(int32_t seconds) {
  return backend_ != nullptr && backend_->SetTimePos(static_cast<DWORD>(seconds)) == 1;
}

// Reads the cached atomic status, which the notification thread also writes. Without a back end
// the status is unknown.
MP_STATUS MusicPlayer::GetStatus() const { return backend_ != nullptr ? backend_->GetStatus() : MP_STATUS_UNKNOWN; }
bool MusicPlayer::GetShuffle() { return backend_ != nullptr && backend_->GetShuffle(); }

void MusicPlayer::SetShuffle(bool on) {
  if (backend_ == nullptr) return;
  // The database is updated before the audio manager is told. The later setting notification sets
  // the same flag again through SettingChanged.
  database_.SetShuffled(on);
  if (on) {
    // The shuffle starts from the back end's current index as it reads now.
    database_.ShuffleNowPlayingList(static_cast<int32_t>(backend_->GetCurTrackIndex()));
  } else {
    database_.ResetShuffleOrder();
  }
  backend_->SetShuffle(on);
}

MP_REPEAT_STATUS MusicPlayer::GetRepeat() { return backend_ != nullptr ? backend_->GetRepeat() : MP_REPEAT_OFF; }

void MusicPlayer::SetRepeat(MP_REPEAT_STATUS mode) {
  if (backend_ != nullptr) backend_->SetRepeat(mode);
}

int32_t MusicPlayer::GetCurTrackIndex() {
  // Gives -1 without a back end, and 0 when the index cannot be read.
  return backend_ != nullptr ? static_cast<int32_t>(backend_->GetCurTrackIndex()) : -1;
}

void MusicPlayer::SetCurTrackIndex(int32_t index) {
  if (backend_ != nullptr) backend_->SetCurTrackIndex(static_cast<DWORD>(index));
}

int32_t MusicPlayer::GetCurTrackDuration() {
  // Stays 0 when there is no back end or the duration cannot be read.
  DWORD seconds = 0;
  if (backend_ != nullptr) backend_->GetDuration(&seconds);
  return static_cast<int32_t>(seconds);
}

int32_t MusicPlayer::GetCurTrackPosition() {
  // Stays 0 when there is no back end or the position cannot be read.
  DWORD seconds = 0;
  if (backend_ != nullptr) backend_->GetPosition(&seconds);
  return static_cast<int32_t>(seconds);
}

void MusicPlayer::ShowDRMInfo(const Velora::string& path) {
  if (backend_ != nullptr) backend_->ShowDRMInfo(path);
}

void MusicPlayer::Activated() {
  if (backend_ != nullptr) backend_->Activated();
}

void MusicPlayer::AddPlaylist() {
  if (backend_ != nullptr) backend_->AddPlaylist();
}

void MusicPlayer::EditPlaylist(const Velora::string& id) {
  // PlaylistNumber turns the identifier into the number the audio manager's command takes.
  if (backend_ != nullptr) backend_->EditPlaylist(static_cast<DWORD>(PlaylistNumber(id.view())));
}

void MusicPlayer::DeletePlaylist(const Velora::string& id) {
  if (backend_ != nullptr) backend_->DeletePlaylist(static_cast<DWORD>(PlaylistNumber(id.view())));
}

void MusicPlayer::RenamePlaylist(const Velora::string& id) {
  if (backend_ != nullptr) backend_->RenamePlaylist(static_cast<DWORD>(PlaylistNumber(id.view())));
}

void MusicPlayer::CopytoPlaylist(const Velora::string& id) {
  if (backend_ != nullptr) backend_->CopytoPlaylist(static_cast<DWORD>(PlaylistNumber(id.view())));
}

void MusicPlayer::AddtoPlaylist(const Velora::string& text) {
  if (backend_ != nullptr) backend_->AddtoPlaylist(text);
}

}  // namespace Velora::Services::Melvane
