// What the music screens browse with: the numbered views of the music
// tables turned into script items, the current song list with its play
// order, the audio manager's now-playing list written and read back, the
// group lists, the group tree, the album-art runs and the playlists. UI
// thread only. Table failures answer false or an empty collection; a wrong
// number of conditions where Select and SelectGroup need one or two throws
// std::runtime_error "parameter error.".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include "foundation/strings/bstring.h"
#include "services/media/music_database/music_info.h"
#include "services/media/music_database/music_query_result.h"
#include "services/media/music_database/music_tree_info.h"
#include "services/media/music_database/music_where_conditions.h"
#include "services/media/music_database/playlist_info.h"

namespace Velora::Services::Melvane {
class Database;
struct QueryResult;
}  // namespace Velora::Services::Melvane

namespace Velora::database {

// Draws a number for the shuffle, as the C library's rand() does.
using RandomSource = std::function<uint32_t()>;

// The most items a collection of the current lists carries.
inline constexpr uint32_t kMaxListedItems = 450;
// The longest placeholder name kept, in UTF-16 units.
inline constexpr int32_t kPlaceholderMax = 259;

class MusicDatabase {
 public:
  // The program's music tables and the C library's generator.
  MusicDatabase();
  // For tests: other tables and another source of random numbers.
  MusicDatabase(Services::Melvane::Database& tables, RandomSource random);
  MusicDatabase(const MusicDatabase&) = delete;
  MusicDatabase& operator=(const MusicDatabase&) = delete;

  bool Select(int32_t viewId, const MusicWhereConditions& conditions);
  bool SelectGroup(int32_t viewId, uint32_t fieldMask, const MusicWhereConditions& conditions);
  bool SelectTreeGroup(int32_t viewId, uint32_t fieldMask, const MusicWhereConditions& conditions, MusicTreeInfo* node);
  bool SelectPlayingList();
  bool SetPlayingList();
  // Shuffles the play order and puts the song at `position` first; false,
  // shuffling nothing, for a position outside the list.
  bool ShuffleNowPlayingList(int32_t position);
  // The position's play rank; -1 outside the list.
  int32_t GetIndexForShuffle(int32_t position) const;
  // The album-art run holding the position's play rank; -1 for none or a
  // position outside the list.
  int32_t GetAlbumArtIndex(int32_t position) const;
  bool CheckGroupMusics(int32_t run) const;
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> GetList(int32_t viewId, const MusicWhereConditions& conditions);
  bool GetPlaylistInfo(const Velora::string& uid, PlaylistInfo* playlist);
  uint32_t GetListCount() const { return static_cast<uint32_t>(m_MusicList.size()); }
  uint32_t GetNowPlayingCount() const { return m_NowPlayingCount; }

  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> GetCurMusicList() const;
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> GetCurGroupList() const;
  boost::intrusive_ptr<MusicQueryResult<MusicTreeInfo>> GetCurTreeGroupList() const;
  boost::intrusive_ptr<MusicQueryResult<MusicInfo>> GetCurAlbumArtList();
  boost::intrusive_ptr<MusicQueryResult<PlaylistInfo>> GetAllPlaylists();

  // The song at a list position; null outside the list.
  std::shared_ptr<const MusicInfo> SongAt(int32_t position) const;
  const std::vector<int32_t>& ShuffleOrder() const { return m_ShuffleOrder; }
  bool Shuffled() const { return m_Shuffled; }
  void SetShuffled(bool shuffled) { m_Shuffled = shuffled; }
  // Element i holds i again.
  void ResetShuffleOrder();
  // The audio manager's names for a missing artist, album, genre and
  // composer; each kept to kPlaceholderMax units.
  void SetPlaceholders(const Velora::string& artist, const Velora::string& album, const Velora::string& genre,
                       const Velora::string& composer);
  // The album-art runs of the last GetCurAlbumArtList, as {first, last}.
  const std::vector<std::pair<int32_t, int32_t>>& AlbumArtRuns() const { return m_AlbumArtRanges; }

 private:
  // How the view's conditions were set into the query's value slots.
  enum class Values { kSet, kWrongCount, kWrongKind };
  Values SetSongValues(int32_t viewId, const MusicWhereConditions& conditions, Services::Melvane::QueryResult& query);
  uint32_t Run(Services::Melvane::QueryResult& query);
  Services::Melvane::Database& tables();
  // The placeholder that stands for a group view's missing tag; empty for none.
  const Velora::string& PlaceholderOf(int32_t viewId) const;
  // The first field's texts of the query's records; false when the query
  // failed or that field is not a text.
  bool GroupTexts(int32_t viewId, uint32_t fieldMask, Services::Melvane::QueryResult& query,
                  std::vector<Velora::string>* texts);
  // Appends a tree child for each text of the view at `value`, the
  // placeholder last.
  void AppendChildren(const std::shared_ptr<MusicTreeInfo>& node, int32_t viewId, uint32_t fieldMask,
                      const Velora::string& value, uint32_t level, uint32_t type, const Velora::string& placeholder);
  std::shared_ptr<MusicTreeInfo> FindNode(const MusicTreeInfo* node) const;
  // List positions in play order.
  std::vector<int32_t> PositionsByRank() const;

  Services::Melvane::Database* tables_ = nullptr;
  RandomSource random_;

  std::vector<std::shared_ptr<MusicInfo>> m_MusicList;
  std::vector<Velora::string> m_GroupList;
  std::vector<std::pair<int32_t, int32_t>> m_AlbumArtRanges;
  std::vector<std::shared_ptr<MusicTreeInfo>> m_TreeGroups;
  std::vector<int32_t> m_ShuffleOrder;
  bool m_Shuffled = false;
  uint32_t m_NowPlayingCount = 0;
  Velora::string m_UnknownArtist;
  Velora::string m_UnknownAlbum;
  Velora::string m_UnknownGenre;
  Velora::string m_UnknownComposer;
};

}  // namespace Velora::database
