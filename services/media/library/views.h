// The numbered ways of reading the music tables: the table ids 1 to 4 and
// the VID_ views 5 to 28. Each view checks the field mask it is asked for,
// reads the tables it needs (every storage's song table for the song views,
// skipping one that does not open) into the query's record set and orders
// it; a view never fails its query.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "services/media/library/query_result.h"
#include "services/media/library/song_tables.h"
#include "services/media/library/table_access.h"
#include "services/media/library/table_layouts.h"

namespace Velora::Services::Melvane {

enum ViewId : uint32_t {
  VID_SONG_OF_FILEPATH = 5,
  VID_ARTISTS = 6,
  VID_ALBUMS = 7,
  VID_GENRES = 8,
  VID_COMPOSERS = 9,
  VID_SONGS_OF_ARTIST = 10,
  VID_SONGS_OF_ALBUM = 11,
  VID_SONGS_OF_GENRE = 12,
  VID_SONGS_OF_COMPOSER = 13,
  VID_SONGS_OF_TYPE = 14,
  VID_ALBUMS_OF_ARTIST = 15,
  VID_ARTISTS_OF_GENRE = 16,
  VID_ARTISTS_OF_COMPOSER = 17,
  VID_ALBUMS_OF_COMPOSER = 18,
  VID_ALBUMS_OF_GENRE = 19,
  VID_SONGS_OF_ARTIST_ALBUM = 20,
  VID_SONGS_OF_GENRE_ARTIST = 21,
  VID_SONGS_OF_GENRE_ALBUM = 22,
  VID_SONGS_OF_COMPOSER_ARTIST = 23,
  VID_SONGS_OF_COMPOSER_ALBUM = 24,
  VID_ALBUMS_OF_GENRE_ARTIST = 25,
  VID_SONGS_OF_GENRE_ARTIST_ALBUM = 26,
  VID_SONGS_OF_PLAYLIST = 27,
  VID_SONGS_INFO_OF_PLAYLIST = 28,
};

inline constexpr uint32_t kViewCount = 28;

// What every view reads with: the volume and the storage names, both kept
// by the database.
struct ViewContext {
  const Volume& volume;
  const SongTables& storages;
};

class View {
 public:
  explicit View(const TableSpec& layout) : layout_(layout) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  virtual bool checkSortingFields(uint32_t fieldMask) const;
  virtual uint32_t validFieldsCount(uint32_t fieldMask) const { return layout_.validFieldsCount(fieldMask); }
  virtual uint32_t recordSize(uint32_t fieldMask) const { return layout_.recordSize(fieldMask); }
  virtual uint32_t execute(QueryResult& result) = 0;

 protected:
  const TableSpec& layout_;
};

// The 28 views, view id i at index i - 1.
std::vector<std::unique_ptr<View>> MakeViews(const ViewContext& context);

}  // namespace Velora::Services::Melvane
