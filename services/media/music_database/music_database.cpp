/*
 * Turns the music tables' query results into the lists the music screen shows, and keeps the
 * screen's current songs, shuffle order, group list, tree and album-art runs between calls. Every
 * read goes through Run, which asserts the UI thread and initializes the tables when their status
 * is not ok before querying. Records are decoded through Record with the same view and mask the
 * query ran with. Select and SelectPlayingList fill m_MusicList with m_ShuffleOrder beside it;
 * SetPlayingList writes both back as the now-playing table, and ShuffleNowPlayingList permutes the
 * order before writing it. GetCurAlbumArtList rebuilds the art runs that GetAlbumArtIndex and
 * CheckGroupMusics read, so it must run first.
 */
#include "services/media/music_database/music_database.h"

#include <cstdlib>
#include <stdexcept>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/debug_printf.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/library/record_text.h"
#include "services/media/music_helper.h"

namespace Velora::database {
namespace {

namespace melvane = Velora::Services::Melvane;

// Every song field but the type.
constexpr uint32_t kSongMask = melvane::FID_SONG_FILEPATH | melvane::FID_SONG_ALBUM | melvane::FID_SONG_TITLE |
                               melvane::FID_SONG_ARTIST | melvane::FID_SONG_GENRE | melvane::FID_SONG_COMPOSER |
                               melvane::FID_SONG_STATUS | melvane::FID_SONG_TRACK_INDEX | melvane::FID_SONG_ALBUM_ART;
// Every now-playing field, and every one but the index.
constexpr uint32_t kNowPlayingWriteMask = 0xFE;
constexpr uint32_t kNowPlayingReadMask = 0xFC;
constexpr uint32_t kPlaylistMask = melvane::FID_PLAYLIST_NAME | melvane::FID_PLAYLIST_TYPE | melvane::FID_PLAYLIST_UID |
                                   melvane::FID_PLAYLIST_PL_FILEPATH;
// The songs of every type.
constexpr int32_t kAllSongTypes = 49;
// A source that keeps drawing one position gives up after this many draws a swap.
constexpr int kMaxDrawsPerSwap = 1000;

// A field's offset comes from the view's layout under the mask the query ran with, so the mask
// given here must be that same mask.
class Record {
 public:
  Record(uint32_t viewId, uint32_t mask, const uint8_t* record)
      : layout_(melvane::ViewLayout(viewId)), mask_(mask), record_(record) {}
  Velora::string Text(uint32_t field) const {
    return Velora::string(melvane::RecordText(record_, layout_.offsetOf(mask_, field)));
  }
  int32_t Integer(uint32_t field) const { return melvane::RecordInteger(record_, layout_.offsetOf(mask_, field)); }

 private:
  const melvane::TableSpec& layout_;
  uint32_t mask_;
  const uint8_t* record_;
};

// Copies the song fields into a new MusicInfo; the track index is not copied.
std::shared_ptr<MusicInfo> SongOf(const Record& record) {
  auto song = std::make_shared<MusicInfo>();
  song->ArtPath = record.Text(melvane::FID_SONG_ALBUM_ART);
  song->Artist = record.Text(melvane::FID_SONG_ARTIST);
  song->Title = record.Text(melvane::FID_SONG_TITLE);
  song->Album = record.Text(melvane::FID_SONG_ALBUM);
  song->Genre = record.Text(melvane::FID_SONG_GENRE);
  song->Composer = record.Text(melvane::FID_SONG_COMPOSER);
  song->FilePath = record.Text(melvane::FID_SONG_FILEPATH);
  song->State = static_cast<uint32_t>(record.Integer(melvane::FID_SONG_STATUS));
  return song;
}

// Equal only when caselessEqual returns exactly 1.
bool SameCaseless(const Velora::string& a, const Velora::string& b) { return a.caselessEqual(b) == 1; }

// An order read back is kept only when it holds each of 0 to n - 1 once.
bool IsPermutation(const std::vector<int32_t>& order) {
  // seen catches duplicates, and the range check catches values out of bounds: {1,0,2} is kept,
  // while {0,0,2} and {0,3,1} are rejected. An empty order passes.
  std::vector<bool> seen(order.size(), false);
  for (const int32_t value : order) {
    if (value < 0 || static_cast<size_t>(value) >= order.size() || seen[static_cast<size_t>(value)]) return false;
    seen[static_cast<size_t>(value)] = true;
  }
  return true;
}

Velora::string Placeholder(const Velora::string& name) {
  // A longer name is cut to its first kPlaceholderMax characters.
  return name.length() > kPlaceholderMax ? name.midstr(0, kPlaceholderMax) : name;
}

}  // namespace

// Without given tables, tables() binds the program's SongTables at first use, and shuffling draws
// from std::rand.
MusicDatabase::MusicDatabase() : random_([] { return static_cast<uint32_t>(std::rand()); }) {}

MusicDatabase::MusicDatabase(Services::Melvane::Database& tables, RandomSource random)
    : tables_(&tables), random_(std::move(random)) {}

melvane::Database& MusicDatabase::tables() {
  // Bound once; every later call returns the same tables.
  if (tables_ == nullptr) tables_ = &melvane::SongTables::Instance();
  return *tables_;
}

uint32_t MusicDatabase::Run(melvane::QueryResult& query) {
  VELORA_ASSERT(OnUiThread());
  // One init attempt per query; the query runs and its code is returned whatever init did.
  if (tables().getStatus() != melvane::kMvdbOk) tables().init();
  return tables().query(query);
}

MusicDatabase::Values MusicDatabase::SetSongValues(int32_t viewId, const MusicWhereConditions& conditions,
                                                   melvane::QueryResult& query) {
  // The number of text conditions the view needs, filled into slots 0 and up.
  size_t required = 0;
  switch (viewId) {
    case melvane::VID_SONG_OF_FILEPATH:
    case melvane::VID_SONGS_OF_ARTIST:
    case melvane::VID_SONGS_OF_ALBUM:
    case melvane::VID_SONGS_OF_GENRE:
    case melvane::VID_SONGS_OF_COMPOSER: required = 1; break;
    // The type view always gets the same integer, and its conditions are ignored.
    case melvane::VID_SONGS_OF_TYPE: query.values[0].setInteger(kAllSongTypes); return Values::kSet;
    case melvane::VID_SONGS_OF_ARTIST_ALBUM:
    case melvane::VID_SONGS_OF_GENRE_ARTIST:
    case melvane::VID_SONGS_OF_GENRE_ALBUM:
    case melvane::VID_SONGS_OF_COMPOSER_ARTIST:
    case melvane::VID_SONGS_OF_COMPOSER_ALBUM: required = 2; break;
    case melvane::VID_SONGS_INFO_OF_PLAYLIST: {
      // Takes exactly one text condition, converted by PlaylistNumber into an integer in slot 0.
      if (conditions.size() != 1) return Values::kWrongCount;
      const auto id = conditions.TextAt(0);
      if (!id) return Values::kWrongKind;
      query.values[0].setInteger(melvane::PlaylistNumber(id->view()));
      return Values::kSet;
    }
    // Views not listed get no values, and their conditions are ignored.
    default: return Values::kSet;
  }
  // For example, the artist-and-album view given one condition returns kWrongCount.
  if (conditions.size() != required) return Values::kWrongCount;
  for (size_t i = 0; i < required; ++i) {
    const auto text = conditions.TextAt(i);
    if (!text) return Values::kWrongKind;
    query.values[i].setString(text->c_str());
  }
  return Values::kSet;
}

bool MusicDatabase::Select(int32_t viewId, const MusicWhereConditions& conditions) {
  melvane::QueryResult query;
  query.viewId = static_cast<uint32_t>(viewId);
  query.fieldMask = kSongMask;
  const Values values = SetSongValues(viewId, conditions, query);
  // A wrong count throws, while a wrong kind or a failed query returns false and leaves the
  // current list as it was.
  if (values == Values::kWrongCount) throw std::runtime_error("parameter error.");
  if (values == Values::kWrongKind || Run(query) != melvane::kMvdbOk) return false;
  // The list and the order are cleared only after the query has succeeded.
  m_MusicList.clear();
  m_ShuffleOrder.clear();
  for (uint32_t i = 0; i < query.recordCount; ++i) {
    m_MusicList.push_back(SongOf(Record(query.viewId, kSongMask, query.records[i])));
    // A fresh selection starts with the identity order.
    m_ShuffleOrder.push_back(static_cast<int32_t>(i));
  }
  return true;
}

boost::intrusive_ptr<MusicQueryResult<MusicInfo>> MusicDatabase::GetList(int32_t viewId,
                                                                         const MusicWhereConditions& conditions) {
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> list(new MusicQueryResult<MusicInfo>);
  melvane::QueryResult query;
  query.viewId = static_cast<uint32_t>(viewId);
  query.fieldMask = kSongMask;
  // Any failure returns an empty list instead of an error.
  if (SetSongValues(viewId, conditions, query) != Values::kSet || Run(query) != melvane::kMvdbOk) return list;
  for (uint32_t i = 0; i < query.recordCount; ++i) {
    list->Append(SongOf(Record(query.viewId, kSongMask, query.records[i])));
  }
  return list;
}

const Velora::string& MusicDatabase::PlaceholderOf(int32_t viewId) const {
  // Views with no placeholder get the empty text, which PlaceholderLast treats as none.
  static const Velora::string kNone;
  switch (viewId) {
    case melvane::VID_ARTISTS:
    case melvane::VID_ARTISTS_OF_GENRE:
    case melvane::VID_ARTISTS_OF_COMPOSER: return m_UnknownArtist;
    case melvane::VID_ALBUMS:
    case melvane::VID_ALBUMS_OF_ARTIST:
    case melvane::VID_ALBUMS_OF_COMPOSER:
    case melvane::VID_ALBUMS_OF_GENRE: return m_UnknownAlbum;
    case melvane::VID_GENRES: return m_UnknownGenre;
    case melvane::VID_COMPOSERS: return m_UnknownComposer;
    default: return kNone;
  }
}

bool MusicDatabase::GroupTexts(int32_t viewId, uint32_t fieldMask, melvane::QueryResult& query,
                               std::vector<Velora::string>* texts) {
  query.viewId = static_cast<uint32_t>(viewId);
  query.fieldMask = fieldMask;
  if (Run(query) != melvane::kMvdbOk) return false;
  // The records' first field, which a group view answers as a text.
  const uint32_t first = fieldMask & (~fieldMask + 1);
  const melvane::FieldSpec* field = melvane::ViewLayout(query.viewId).field(first);
  // A first field that is missing or not a text makes the call fail, with no texts added.
  if (field == nullptr || pim::TypeOf(field->propertyId) != pim::CEVT_LPWSTR) return false;
  for (uint32_t i = 0; i < query.recordCount; ++i) {
    texts->push_back(Record(query.viewId, fieldMask, query.records[i]).Text(first));
  }
  return true;
}

namespace {

// The texts with the placeholder, in whatever case the table spells it,
// moved to the end once and spelled as the audio manager names it.
std::vector<Velora::string> PlaceholderLast(std::vector<Velora::string> texts, const Velora::string& placeholder) {
  // An empty placeholder leaves the texts as they came.
  if (placeholder.length() == 0) return texts;
  std::vector<Velora::string> kept;
  bool skipped = false;
  for (Velora::string& text : texts) {
    // Every caseless match is dropped: ["unknown","A","UNKNOWN"] with "Unknown" becomes
    // ["A","Unknown"].
    if (SameCaseless(text, placeholder)) {
      skipped = true;
    } else {
      kept.push_back(std::move(text));
    }
  }
  if (skipped) kept.push_back(placeholder);
  return kept;
}

}  // namespace

bool MusicDatabase::SelectGroup(int32_t viewId, uint32_t fieldMask, const MusicWhereConditions& conditions) {
  melvane::QueryResult query;
  const auto view = static_cast<uint32_t>(viewId);
  // Views 15 to 19 take one text condition in slot 0; every other group view runs with no values.
  if (view >= melvane::VID_ALBUMS_OF_ARTIST && view <= melvane::VID_ALBUMS_OF_GENRE) {
    if (conditions.size() != 1) throw std::runtime_error("parameter error.");
    const auto text = conditions.TextAt(0);
    if (!text) return false;
    query.values[0].setString(text->c_str());
  }
  std::vector<Velora::string> texts;
  if (!GroupTexts(viewId, fieldMask, query, &texts)) return false;
  // The group list is replaced only after the query succeeds.
  m_GroupList = PlaceholderLast(std::move(texts), PlaceholderOf(viewId));
  return true;
}

void MusicDatabase::AppendChildren(const std::shared_ptr<MusicTreeInfo>& node, int32_t viewId, uint32_t fieldMask,
                                   const Velora::string& value, uint32_t level, uint32_t type,
                                   const Velora::string& placeholder) {
  melvane::QueryResult query;
  // The parent's text goes in slot 0 for the child view.
  query.values[0].setString(value.c_str());
  std::vector<Velora::string> texts;
  // On a failed query the node keeps the children it already has.
  if (!GroupTexts(viewId, fieldMask, query, &texts)) return;
  for (Velora::string& text : PlaceholderLast(std::move(texts), placeholder)) {
    node->m_Children.push_back(std::make_shared<MusicTreeInfo>(FOLD_NONE, level, type, std::move(text), node));
  }
}

// Searches two levels only, the top groups and their children, so a grandchild is never found.
std::shared_ptr<MusicTreeInfo> MusicDatabase::FindNode(const MusicTreeInfo* node) const {
  for (const auto& top : m_TreeGroups) {
    if (top.get() == node) return top;
    for (const auto& child : top->m_Children) {
      if (child.get() == node) return child;
    }
  }
  return nullptr;
}

bool MusicDatabase::SelectTreeGroup(int32_t viewId, uint32_t fieldMask, const MusicWhereConditions& conditions,
                                    MusicTreeInfo* node) {
  // The first condition must be an integer giving the top level's group view id.
  const auto kind = conditions.IntegerAt(0);
  if (!kind) return false;
  if (node == nullptr) {
    m_TreeGroups.clear();
    melvane::QueryResult query;
    std::vector<Velora::string> texts;
    // The result is ignored: a failed query leaves an empty tree and still returns true.
    GroupTexts(viewId, fieldMask, query, &texts);
    // At the top level only artists, genres and composers get their placeholder moved last.
    const bool placeholderApplies =
        *kind == melvane::VID_ARTISTS || *kind == melvane::VID_GENRES || *kind == melvane::VID_COMPOSERS;
    if (placeholderApplies) texts = PlaceholderLast(std::move(texts), PlaceholderOf(*kind));
    for (Velora::string& text : texts) {
      m_TreeGroups.push_back(std::make_shared<MusicTreeInfo>(FOLD_COLLAPSED, 0, TYPE_NONE, std::move(text), nullptr));
    }
    return true;
  }
  // Nodes at level 2 cannot expand or fold.
  if (node->Level > 1) return false;
  if (node->Fold != FOLD_COLLAPSED) {
    // An expanded node folds; a leaf stays as it is.
    if (node->Fold == FOLD_EXPANDED) {
      node->Fold = FOLD_COLLAPSED;
      node->m_Children.clear();
    }
    return true;
  }
  // The children hold the node as their parent, so it must be one of the tree's.
  const std::shared_ptr<MusicTreeInfo> owned = FindNode(node);
  if (!owned) return false;
  owned->Fold = FOLD_EXPANDED;
  owned->m_Children.clear();
  if (owned->Level == 0) {
    // Expanding a top node always starts with an AllSongs entry.
    owned->m_Children.push_back(std::make_shared<MusicTreeInfo>(FOLD_NONE, 1, TYPE_ALLSONGS, u"AllSongs", owned));
    // An artist's children are its albums, with no Albums folder.
    if (*kind == melvane::VID_ARTISTS) {
      AppendChildren(
          owned, melvane::VID_ALBUMS_OF_ARTIST, melvane::FID_SONG_ALBUM, owned->Title, 1, TYPE_ALBUM, m_UnknownAlbum);
      return true;
    }
    // Other kinds get a collapsed Albums folder and then artists; a kind other than genres or
    // composers reads its artists from VID_ALBUMS_OF_ARTIST.
    owned->m_Children.push_back(std::make_shared<MusicTreeInfo>(FOLD_COLLAPSED, 1, TYPE_ALBUM, u"Albums", owned));
    const int32_t artists = *kind == melvane::VID_GENRES      ? melvane::VID_ARTISTS_OF_GENRE
                            : *kind == melvane::VID_COMPOSERS ? melvane::VID_ARTISTS_OF_COMPOSER
                                                              : melvane::VID_ALBUMS_OF_ARTIST;
    AppendChildren(owned, artists, melvane::FID_SONG_ARTIST, owned->Title, 1, TYPE_ARTIST, PlaceholderOf(artists));
    return true;
  }
  // Without a second condition, the level 1 node stays expanded with no children and the call
  // still returns true.
  if (conditions.size() != 2) return true;
  const auto value = conditions.TextAt(1);
  if (!value) return false;
  // Grandchildren are placed at level 2, carry the node's type, and move the album placeholder
  // last.
  AppendChildren(owned, viewId, fieldMask, *value, 2, owned->Type, m_UnknownAlbum);
  return true;
}

bool MusicDatabase::SelectPlayingList() {
  melvane::QueryResult query;
  query.viewId = melvane::TID_NOWPLAYING;
  query.fieldMask = kNowPlayingReadMask;
  if (Run(query) != melvane::kMvdbOk) return false;
  m_MusicList.clear();
  m_ShuffleOrder.clear();
  // The count is set before decoding, from the query's own record count.
  m_NowPlayingCount = query.recordCount;
  for (uint32_t i = 0; i < query.recordCount; ++i) {
    const Record record(query.viewId, kNowPlayingReadMask, query.records[i]);
    auto song = std::make_shared<MusicInfo>();
    song->ArtPath = record.Text(melvane::FID_NOWPLAYING_ALBUM_ART);
    song->Artist = record.Text(melvane::FID_NOWPLAYING_ARTIST);
    // The audio manager keeps the title in the album column and the album in the title column.
    song->Title = record.Text(melvane::FID_NOWPLAYING_ALBUM);
    song->Album = record.Text(melvane::FID_NOWPLAYING_TITLE);
    song->FilePath = record.Text(melvane::FID_NOWPLAYING_FILEPATH);
    m_MusicList.push_back(std::move(song));
    // The order comes from the table's shuffle column, one entry per song.
    m_ShuffleOrder.push_back(record.Integer(melvane::FID_NOWPLAYING_SHUFFLE_INDEX));
  }
  // A stored order that is not a permutation falls back to the identity order.
  if (!IsPermutation(m_ShuffleOrder)) ResetShuffleOrder();
  return true;
}

bool MusicDatabase::SetPlayingList() {
  // An empty list writes nothing and leaves the table as it is.
  if (m_MusicList.empty()) return false;
  // One record of the seven fields in table order: integers as themselves,
  // texts as the addresses of the songs' own terminated texts.
  std::vector<uint8_t> stream;
  // Fields are appended raw in table order: index, path, shuffle index, album, title, artist, art.
  const auto append = [&stream](const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    stream.insert(stream.end(), bytes, bytes + size);
  };
  const auto appendText = [&append](const Velora::string& text) {
    // These pointers refer into m_MusicList's strings, so the songs must not change before
    // replaceTable has used the stream.
    const char16_t* address = text.c_str();
    append(&address, sizeof address);
  };
  for (size_t i = 0; i < m_MusicList.size(); ++i) {
    const MusicInfo& song = *m_MusicList[i];
    const int32_t index = static_cast<int32_t>(i);
    append(&index, sizeof index);
    appendText(song.FilePath);
    append(&m_ShuffleOrder[i], sizeof m_ShuffleOrder[i]);
    // The title goes into the album column and the album into the title column, matching how
    // SelectPlayingList reads them back.
    appendText(song.Album);
    appendText(song.Title);
    appendText(song.Artist);
    appendText(song.ArtPath);
  }
  melvane::InsertRequest request{
      melvane::TID_NOWPLAYING, kNowPlayingWriteMask, static_cast<uint32_t>(m_MusicList.size()), stream.data()};
  if (tables().getStatus() != melvane::kMvdbOk) tables().init();
  return tables().replaceTable(request) == melvane::kMvdbOk;
}

bool MusicDatabase::ShuffleNowPlayingList(int32_t position) {
  const size_t n = m_ShuffleOrder.size();
  if (position < 0 || static_cast<size_t>(position) >= n) return false;
  // With one or two songs, the order is left as it is and nothing is written.
  if (n <= 2) return true;
  // Makes n / 2 swaps, each redrawn when both indexes come out equal; for n = 5 that is 2 swaps.
  for (size_t swaps = 0; swaps < n / 2; ++swaps) {
    for (int draw = 0; draw < kMaxDrawsPerSwap; ++draw) {
      const size_t a = random_() % n;
      const size_t b = random_() % n;
      if (a == b) continue;
      std::swap(m_ShuffleOrder[a], m_ShuffleOrder[b]);
      break;
    }
  }
  // Then value 0 is moved to the given position, so m_ShuffleOrder[position] becomes 0.
  for (size_t j = 0; j < n; ++j) {
    if (m_ShuffleOrder[j] == 0) {
      std::swap(m_ShuffleOrder[j], m_ShuffleOrder[static_cast<size_t>(position)]);
      break;
    }
  }
  return SetPlayingList();
}

int32_t MusicDatabase::GetIndexForShuffle(int32_t position) const {
  // -1 for a position outside the order.
  if (position < 0 || static_cast<size_t>(position) >= m_ShuffleOrder.size()) return -1;
  return m_ShuffleOrder[static_cast<size_t>(position)];
}

int32_t MusicDatabase::GetAlbumArtIndex(int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= m_MusicList.size()) return -1;
  // When shuffled, a position's rank is its shuffle value; the run holding that rank is searched
  // in order.
  const int32_t value = m_Shuffled ? m_ShuffleOrder[static_cast<size_t>(position)] : position;
  for (size_t run = 0; run < m_AlbumArtRanges.size(); ++run) {
    if (m_AlbumArtRanges[run].first <= value && value <= m_AlbumArtRanges[run].second) {
      return static_cast<int32_t>(run);
    }
  }
  return -1;
}

std::vector<int32_t> MusicDatabase::PositionsByRank() const {
  std::vector<int32_t> positions(m_ShuffleOrder.size());
  for (size_t p = 0; p < m_ShuffleOrder.size(); ++p) {
    // Inverts the order: {2,0,1} gives positions {1,2,0}, since positions[rank] = p.
    positions[static_cast<size_t>(m_Shuffled ? m_ShuffleOrder[p] : static_cast<int32_t>(p))] = static_cast<int32_t>(p);
  }
  return positions;
}

bool MusicDatabase::CheckGroupMusics(int32_t run) const {
  if (run < 0 || static_cast<size_t>(run) >= m_AlbumArtRanges.size()) return false;
  const std::vector<int32_t> positions = PositionsByRank();
  const auto [first, last] = m_AlbumArtRanges[static_cast<size_t>(run)];
  // True at the first song of the run whose file exists.
  for (int32_t rank = first; rank <= last; ++rank) {
    if (rank < 0 || static_cast<size_t>(rank) >= positions.size()) continue;
    const auto& song = m_MusicList[static_cast<size_t>(positions[static_cast<size_t>(rank)])];
    if (Services::Melvane::MusicHelper::FileExists(song->FilePath)) return true;
  }
  return false;
}

boost::intrusive_ptr<MusicQueryResult<MusicInfo>> MusicDatabase::GetCurMusicList() const {
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> list(new MusicQueryResult<MusicInfo>);
  for (const auto& song : m_MusicList) {
    // Stops at kMaxListedItems songs and prints a note.
    if (list->GetCount() == kMaxListedItems) {
      melvane::DebugPrintf(u"MusicDatabase::GetCurMusicList() >= %d", kMaxListedItems);
      break;
    }
    list->Append(song);
  }
  return list;
}

boost::intrusive_ptr<MusicQueryResult<MusicInfo>> MusicDatabase::GetCurGroupList() const {
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> list(new MusicQueryResult<MusicInfo>);
  for (const Velora::string& name : m_GroupList) {
    if (list->GetCount() == kMaxListedItems) {
      melvane::DebugPrintf(u"MusicDatabase::GetCurGroupList() >= %d", kMaxListedItems);
      break;
    }
    auto item = std::make_shared<MusicInfo>();
    item->Title = name;
    list->Append(std::move(item));
  }
  return list;
}

boost::intrusive_ptr<MusicQueryResult<MusicTreeInfo>> MusicDatabase::GetCurTreeGroupList() const {
  boost::intrusive_ptr<MusicQueryResult<MusicTreeInfo>> list(new MusicQueryResult<MusicTreeInfo>);
  for (const auto& top : m_TreeGroups) {
    if (list->GetCount() >= kMaxListedItems) {
      melvane::DebugPrintf(u"MusicDatabase::GetCurTreeGroupList() >= %d", kMaxListedItems);
      break;
    }
    list->Append(top);
    // The tree is flattened depth-first, and only expanded nodes show their children.
    if (top->Fold != FOLD_EXPANDED) continue;
    for (const auto& child : top->m_Children) {
      list->Append(child);
      if (child->Fold != FOLD_EXPANDED) continue;
      for (const auto& grandchild : child->m_Children) list->Append(grandchild);
    }
  }
  return list;
}

boost::intrusive_ptr<MusicQueryResult<MusicInfo>> MusicDatabase::GetCurAlbumArtList() {
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> list(new MusicQueryResult<MusicInfo>);
  if (m_MusicList.empty()) return list;
  const std::vector<int32_t> positions = PositionsByRank();
  // Walks the songs in play order, rank by rank.
  const auto songAt = [&](size_t rank) { return m_MusicList[static_cast<size_t>(positions[rank])]; };
  list->Append(songAt(0));
  Velora::string current = songAt(0)->ArtPath;
  m_AlbumArtRanges.clear();
  int32_t start = 0;
  for (size_t rank = 0; rank < positions.size(); ++rank) {
    const auto song = songAt(rank);
    // Each change of art path starts a new run: paths A,A,B,A list A,B,A with runs (0,1), (2,2),
    // (3,3).
    if (song->ArtPath == current) continue;
    list->Append(song);
    current = song->ArtPath;
    m_AlbumArtRanges.emplace_back(start, static_cast<int32_t>(rank) - 1);
    start = static_cast<int32_t>(rank);
  }
  // Closes the last run at the final rank.
  m_AlbumArtRanges.emplace_back(start, static_cast<int32_t>(positions.size()) - 1);
  return list;
}

boost::intrusive_ptr<MusicQueryResult<PlaylistInfo>> MusicDatabase::GetAllPlaylists() {
  boost::intrusive_ptr<MusicQueryResult<PlaylistInfo>> list(new MusicQueryResult<PlaylistInfo>);
  melvane::QueryResult query;
  query.viewId = melvane::TID_PLAYLIST;
  query.fieldMask = kPlaylistMask;
  if (Run(query) != melvane::kMvdbOk) return list;
  for (uint32_t i = 0; i < query.recordCount; ++i) {
    const Record record(query.viewId, kPlaylistMask, query.records[i]);
    auto playlist = std::make_shared<PlaylistInfo>();
    playlist->Name = record.Text(melvane::FID_PLAYLIST_NAME);
    playlist->PLPath = record.Text(melvane::FID_PLAYLIST_PL_FILEPATH);
    // Type 1 marks the playlist as WMP.
    playlist->IsWmp = record.Integer(melvane::FID_PLAYLIST_TYPE) == 1;
    // The UID is rebuilt as "ID" followed by the number.
    playlist->UID.format(u"ID%d", record.Integer(melvane::FID_PLAYLIST_UID));
    list->Append(std::move(playlist));
  }
  return list;
}

bool MusicDatabase::GetPlaylistInfo(const Velora::string& uid, PlaylistInfo* playlist) {
  if (playlist == nullptr) return false;
  // Matches by number, so any text giving the same number finds the playlist; all playlists are
  // read on each call.
  const int32_t wanted = melvane::PlaylistNumber(uid.view());
  const auto playlists = GetAllPlaylists();
  for (uint32_t i = 0; i < playlists->GetCount(); ++i) {
    const PlaylistInfo& found = *playlists->GetItem(i);
    if (melvane::PlaylistNumber(found.UID.view()) == wanted) {
      *playlist = found;
      return true;
    }
  }
  return false;
}

std::shared_ptr<const MusicInfo> MusicDatabase::SongAt(int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= m_MusicList.size()) return nullptr;
  return m_MusicList[static_cast<size_t>(position)];
}

void MusicDatabase::ResetShuffleOrder() {
  for (size_t i = 0; i < m_ShuffleOrder.size(); ++i) m_ShuffleOrder[i] = static_cast<int32_t>(i);
}

void MusicDatabase::SetPlaceholders(const Velora::string& artist, const Velora::string& album,
                                    const Velora::string& genre, const Velora::string& composer) {
  // Each placeholder is cut to kPlaceholderMax characters.
  m_UnknownArtist = Placeholder(artist);
  m_UnknownAlbum = Placeholder(album);
  m_UnknownGenre = Placeholder(genre);
  m_UnknownComposer = Placeholder(composer);
}

}  // namespace Velora::database
