/*
 * Turns a tab-separated text description into the music player's database. ParseLibraryDescription
 * reads it line by line into songs, storage cards, playlists and entries, and WriteLibrary writes
 * them to the music volume. Tables are created outside any transaction. One transaction then
 * empties and refills each song table, the group-name table and the two playlist tables, and it is
 * committed only when every write succeeded; on any earlier return the Writer's destructor rolls
 * it back. The card names reach the registry only after the commit. The first error met is the one
 * reported.
 */
#include "services/media/library/library_writer.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/cedb/cedb.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/music_tables_database.h"

namespace Velora::Services::Melvane {
namespace {

// One of SongTables::kMaxStorages storages is the device's own, which leaves the rest for cards.
constexpr size_t kMaxCards = SongTables::kMaxStorages - 1;

// Splits on every tab and keeps empty fields: "a\t\tb" gives {"a", "", "b"} and "" gives one empty
// field, so fields[0] always exists.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<int32_t> Number(std::string_view text) {
  int32_t value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be a decimal integer in int32 range: "12" gives 12, while "12x", " 12",
  // "" or "3000000000" give nothing.
  if (problem != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string LineError(size_t line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// Parses one line into the description; the reason when it cannot.
std::optional<std::string> ParseLine(std::string_view line, size_t number, LibraryDescription& library) {
  // Every field, numbers included, is converted first, so a byte that is not UTF-8 anywhere in the
  // line refuses it.
  const std::vector<std::string_view> fields = Fields(line);
  std::vector<std::u16string> texts;
  for (const std::string_view field : fields) {
    const auto text = ce::TryUtf8ToUtf16(field);
    if (!text) return std::string("text that is not UTF-8");
    texts.push_back(*text);
  }
  // A song line has nine fields, or ten with the optional last one, which becomes empty when
  // absent; texts is indexed by field position.
  if (fields[0] == "song" && (fields.size() == 9 || fields.size() == 10)) {
    const auto track = Number(fields[2]);
    if (!track) return std::string("the track is not a number");
    LibrarySong song{number,
                     texts[1],
                     *track,
                     texts[3],
                     texts[4],
                     texts[5],
                     texts[6],
                     texts[7],
                     texts[8],
                     fields.size() == 10 ? texts[9] : std::u16string()};
    // An empty storage or path refuses the line; the other texts may be empty.
    if (song.storage.empty() || song.path.empty()) return std::string("a song needs a storage and a path");
    // Only a storage name not yet listed is checked and added. Cards therefore keep the order of
    // first use and hold each name once, and the device storage is never a card.
    if (song.storage != kDeviceStorage &&
        std::find(library.cards.begin(), library.cards.end(), song.storage) == library.cards.end()) {
      // The cards travel as "NAME;" each, in a list of at most five names
      // shorter than 31 units: a name it cannot carry is refused here.
      if (song.storage.find(u';') != std::u16string::npos) return std::string("a storage name cannot hold \";\"");
      if (song.storage.size() >= SongTables::kNameUnits - 1) return std::string("the storage name is too long");
      // Checked before the push, so the list never grows past kMaxCards.
      if (library.cards.size() == kMaxCards) return std::string("more than five storage cards");
      library.cards.push_back(song.storage);
    }
    library.songs.push_back(std::move(song));
    return std::nullopt;
  }
  // Playlist and entry lines share one shape: exactly five fields, two numbers and then two texts.
  if ((fields[0] == "playlist" || fields[0] == "entry") && fields.size() == 5) {
    const auto first = Number(fields[1]);
    const auto second = Number(fields[2]);
    if (!first || !second) return std::string("the identifier or the number is not a number");
    if (fields[0] == "playlist") {
      // Numbers are not checked against each other here; a clash shows only when WriteLibrary
      // writes the record.
      library.playlists.push_back({*first, *second, texts[3], texts[4]});
    } else {
      library.entries.push_back({*first, *second, texts[3], texts[4]});
    }
    return std::nullopt;
  }
  // Any other first word, or a field count that does not fit the word, refuses the line.
  return std::string("not a song, playlist or entry line with its fields");
}

const TableSpec& LayoutOf(uint32_t tableId) {
  // Any id other than TID_PLAYLIST gets the playlist-songs layout; WriteLibrary passes only these
  // two ids.
  return tableId == TID_PLAYLIST ? PlaylistLayout() : PlaylistSongsLayout();
}

// A volume's session with a transaction over the whole writing.
class Writer {
 public:
  // error points at the caller's string, where the first failure is written.
  explicit Writer(std::string* error) : error_(error) {}
  // Leaving without Commit ends the transaction with FALSE, which discards every emptying and
  // write made in it. Tables made by Create before the transaction stay.
  ~Writer() {
    if (transaction_) CeEndTransaction(session_, FALSE);
    if (session_ != nullptr && session_ != INVALID_HANDLE_VALUE) CloseHandle(session_);
  }

  bool Begin() {
    const std::u16string path = std::u16string(kMusicVolumeFolder) + kMusicVolumeFile;
    // OPEN_ALWAYS mounts the volume file and creates it when it is missing.
    if (!CeMountDBVolEx(&volume_, path.c_str(), OPEN_ALWAYS)) return Fail("cannot mount the music volume");
    return true;
  }

  // Made before the transaction; one that is there already stays.
  bool Create(const std::u16string& name, const TableSpec& layout) {
    // A zero answer still counts as success when the last error says the table exists, so a second
    // run only empties and refills the tables.
    if (CeCreateDatabaseWithProps(&volume_, {name, layout.sortOrders()}, TableProperties(layout)) != 0 ||
        GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS)) {
      return true;
    }
    return Fail("cannot make the table " + ce::Utf16ToUtf8(name));
  }

  bool StartTransaction() {
    session_ = CeCreateSession(&volume_);
    // A session that could not be made and a transaction that did not begin are both reported as
    // busy.
    if (session_ == INVALID_HANDLE_VALUE || !CeBeginTransaction(session_)) return Fail("the music volume is busy");
    transaction_ = true;
    return true;
  }

  // Opens a table of the session, emptied; null when it is not there.
  HANDLE Emptied(const std::u16string& name) {
    HANDLE table = CeOpenDatabaseInSession(session_, &volume_, name.c_str(), 0);
    if (table == INVALID_HANDLE_VALUE) return nullptr;
    // Seeks to the start again after each delete, until the seek finds no record and returns 0.
    for (CEOID first; (first = CeSeekDatabaseEx(table, CEDB_SEEK_BEGINNING, 0, nullptr)) != 0;) {
      if (!CeDeleteRecord(table, first)) {
        // Closed here because the caller receives null and cannot close it.
        CloseHandle(table);
        Fail("cannot empty the table " + ce::Utf16ToUtf8(name));
        return nullptr;
      }
    }
    return table;
  }

  bool Commit() {
    // Cleared before ending, so the destructor never ends the transaction a second time, whether
    // or not the commit succeeds.
    transaction_ = false;
    return CeEndTransaction(session_, TRUE) || Fail("the library could not be kept");
  }

  // Fails with `why` and the reason cedb gave for the call that failed just
  // before (it sets the thread's last error): the full disk, the missing
  // inodes, the read-only root. The first failure is the one said.
  bool Fail(const std::string& why) {
    const DWORD error = GetLastError();
    // With no last error only `why` is kept; otherwise the reason text is appended directly after
    // it.
    return Refuse(error == ERROR_SUCCESS ? why : why + ce::Utf16ToUtf8(ce::ErrorReason(error, ce::DeviceRoot())));
  }

  // Fails with `why` alone, for a failure the description's own text caused.
  bool Refuse(const std::string& why) {
    // Later failures leave the first message in place. Fail and Refuse both answer false, so
    // callers can return their result directly.
    if (error_->empty()) *error_ = why;
    return false;
  }

 private:
  std::string* error_;
  CEGUID volume_;
  HANDLE session_ = nullptr;
  bool transaction_ = false;
};

// A playlist or entry refused: its place given twice, or the disk.
bool PlaylistFailure(Writer& writer) {
  return writer.Fail("a playlist or entry could not be written (an entry's place twice?)");
}

std::vector<pim::CEPROPVAL> SongValues(const LibrarySong& song) {
  // Property ids are looked up in the song layout by field mask, so the record follows that
  // layout's numbering.
  const auto id = [](uint32_t mask) { return SongLayout().field(mask)->propertyId; };
  // Type and status are written as 0 for every song.
  return {{id(FID_SONG_FILEPATH), 0, song.path},
          {id(FID_SONG_ALBUM), 0, song.album},
          {id(FID_SONG_TITLE), 0, song.title},
          {id(FID_SONG_ARTIST), 0, song.artist},
          {id(FID_SONG_GENRE), 0, song.genre},
          {id(FID_SONG_COMPOSER), 0, song.composer},
          {id(FID_SONG_TYPE), 0, int32_t{0}},
          {id(FID_SONG_STATUS), 0, int32_t{0}},
          {id(FID_SONG_TRACK_INDEX), 0, song.track},
          {id(FID_SONG_ALBUM_ART), 0, song.art}};
}

// The distinct names of each group kind, by code unit; an empty name is no
// group.
std::vector<std::pair<GroupKind, std::u16string>> Groups(const std::vector<LibrarySong>& songs) {
  // The set removes duplicates and orders by kind, then by code unit, so an album named by ten
  // songs gives a single record.
  std::set<std::pair<GroupKind, std::u16string>> groups;
  for (const LibrarySong& song : songs) {
    for (const auto& [kind, name] : {std::pair{kAlbumGroup, &song.album},
                                     std::pair{kArtistGroup, &song.artist},
                                     std::pair{kGenreGroup, &song.genre},
                                     std::pair{kComposerGroup, &song.composer}}) {
      // Example: a song with album "A" and an empty genre adds (album, "A") and nothing for its
      // genre.
      if (!name->empty()) groups.insert({kind, *name});
    }
  }
  return {groups.begin(), groups.end()};
}

// The storages the registry lists now, whose tables are emptied too.
std::vector<std::u16string> ListedCards() {
  char16_t value[256] = {};
  // A failed registry read yields no cards, so no old card table is emptied.
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kMailboxKey, kAvailableStorageCard, value, 256))) return {};
  std::vector<std::u16string> cards;
  std::u16string_view text(value);
  // Each name ends with ";": "SD;CF;" gives {"SD", "CF"}, and text after the last ";" is dropped.
  for (size_t end; (end = text.find(u';')) != std::u16string_view::npos; text.remove_prefix(end + 1)) {
    cards.emplace_back(text.substr(0, end));
  }
  return cards;
}

}  // namespace

std::optional<LibraryDescription> ParseLibraryDescription(std::string_view text, std::string* error) {
  LibraryDescription library;
  size_t number = 0;
  // Lines end at "\n"; a final line without one is still read.
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A "\r" before the "\n" is dropped, so files with CR LF endings parse the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines and lines starting with "#" are skipped but still counted, so reported line
    // numbers match the file.
    if (line.empty() || line.front() == '#') continue;
    // The first bad line stops parsing, and nothing parsed before it is returned.
    if (const auto why = ParseLine(line, number, library)) {
      *error = LineError(number, *why);
      return std::nullopt;
    }
  }
  return library;
}

bool WriteLibrary(const LibraryDescription& library, std::string* error) {
  // Cleared first, because Writer records a message only into an empty string.
  error->clear();
  Writer writer(error);
  if (!writer.Begin()) return false;
  // The device's own song table always comes first, then each card's table in description order.
  std::vector<std::u16string> storages{kDeviceStorage};
  storages.insert(storages.end(), library.cards.begin(), library.cards.end());
  for (const std::u16string& storage : storages) {
    // Made outside the transaction, so a table created here survives a later rollback.
    if (!writer.Create(storage, SongLayout())) return false;
  }
  if (!writer.Create(kGroupInfoTable, GroupInfoLayout()) || !writer.Create(kPlaylistTable, PlaylistLayout()) ||
      !writer.Create(kPlaylistSongsTable, PlaylistSongsLayout()) || !writer.StartTransaction()) {
    return false;
  }
  // A card the registry listed but the description no longer names has its song table emptied,
  // when that table exists, so its songs leave along with the old library.
  for (const std::u16string& old : ListedCards()) {
    if (std::find(storages.begin(), storages.end(), old) != storages.end()) continue;
    if (HANDLE table = writer.Emptied(old)) CloseHandle(table);
  }
  for (const std::u16string& storage : storages) {
    // Create has just ensured a table for every listed storage, so a null here is treated as a
    // failure.
    HANDLE table = writer.Emptied(storage);
    if (table == nullptr) return writer.Fail("cannot open the song table " + ce::Utf16ToUtf8(storage));
    bool written = true;
    for (const LibrarySong& song : library.songs) {
      // After a failed write the remaining songs are skipped, but the table is still closed below.
      if (song.storage != storage || !written) continue;
      if (CeWriteRecordProps(table, 0, SongValues(song)) == 0) {
        // A record that already exists means the description gave this path twice for one storage.
        // That is the description's own fault, so no system reason is added.
        written = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS)
                      ? writer.Refuse(LineError(song.line, "the storage holds this path already"))
                      : writer.Fail(LineError(song.line, "the song could not be written"));
      }
    }
    CloseHandle(table);
    if (!written) return false;
  }
  HANDLE groups = writer.Emptied(kGroupInfoTable);
  if (groups == nullptr) return writer.Fail("cannot open the group table");
  bool written = true;
  // Each group becomes one record of an unused field, the kind and the name; the unused field is
  // an empty string.
  for (const auto& [kind, name] : Groups(library.songs)) {
    const std::vector<pim::CEPROPVAL> values{
        {GroupInfoLayout().field(kGroupUnusedField)->propertyId, 0, std::u16string()},
        {GroupInfoLayout().field(kGroupKindField)->propertyId, 0, int32_t{kind}},
        {GroupInfoLayout().field(kGroupNameField)->propertyId, 0, name}};
    if (written && CeWriteRecordProps(groups, 0, values) == 0) {
      written = writer.Fail("the group names could not be written");
    }
  }
  CloseHandle(groups);
  if (!written) return false;
  // One loop handles both playlist tables, with the layout choosing the table name and the
  // property ids.
  for (const uint32_t tableId : {TID_PLAYLIST, TID_PLAYLISTSONGS}) {
    const TableSpec& layout = LayoutOf(tableId);
    HANDLE table = writer.Emptied(layout.name());
    if (table == nullptr) return writer.Fail("cannot open the table " + ce::Utf16ToUtf8(layout.name()));
    const auto id = [&](uint32_t mask) { return layout.field(mask)->propertyId; };
    if (tableId == TID_PLAYLIST) {
      for (const LibraryPlaylist& playlist : library.playlists) {
        const std::vector<pim::CEPROPVAL> values{{id(FID_PLAYLIST_NAME), 0, playlist.name},
                                                 {id(FID_PLAYLIST_TYPE), 0, playlist.type},
                                                 {id(FID_PLAYLIST_UID), 0, playlist.uid},
                                                 {id(FID_PLAYLIST_PL_FILEPATH), 0, playlist.path}};
        if (written && CeWriteRecordProps(table, 0, values) == 0) written = PlaylistFailure(writer);
      }
    } else {
      for (const LibraryPlaylistEntry& entry : library.entries) {
        const std::vector<pim::CEPROPVAL> values{{id(FID_PLAYLISTSONGS_PLAYLIST_UID), 0, entry.uid},
                                                 {id(FID_PLAYLISTSONGS_SONG_INDEX), 0, entry.index},
                                                 {id(FID_PLAYLISTSONGS_SONG_FILEPATH), 0, entry.path},
                                                 {id(FID_PLAYLISTSONGS_SONG_TITLE), 0, entry.title}};
        if (written && CeWriteRecordProps(table, 0, values) == 0) written = PlaylistFailure(writer);
      }
    }
    CloseHandle(table);
    if (!written) return false;
  }
  // The registry is written only after a successful commit, so a failed write leaves the old card
  // list published.
  if (!writer.Commit()) return false;
  std::u16string cards;
  // Example: cards {"SD", "CF"} are published as "SD;CF;", the form ListedCards reads back.
  for (const std::u16string& card : library.cards) cards += card + u";";
  if (FAILED(RegistrySetString(HKEY_LOCAL_MACHINE, kMailboxKey, kAvailableStorageCard, cards.c_str()))) {
    *error = "the storage cards could not be published";
    return false;
  }
  return true;
}

}  // namespace Velora::Services::Melvane
