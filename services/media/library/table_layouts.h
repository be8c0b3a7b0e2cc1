// The tables of the audio manager's music volume, field by field: a file
// format shared with the audio manager. Each field has a one-bit mask (bit 0
// is never used), its property identifier ((index << 16) | type) and the
// bytes it takes in a record structure and in an insertion stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cedb/cedb.h"

namespace Velora::Services::Melvane {

enum TableId : uint32_t { TID_NULL = 0, TID_SONG = 1, TID_NOWPLAYING = 2, TID_PLAYLIST = 3, TID_PLAYLISTSONGS = 4 };

enum SongField : uint32_t {
  FID_SONG_FILEPATH = 2,
  FID_SONG_ALBUM = 4,
  FID_SONG_TITLE = 8,
  FID_SONG_ARTIST = 16,
  FID_SONG_GENRE = 32,
  FID_SONG_COMPOSER = 64,
  FID_SONG_TYPE = 128,
  FID_SONG_STATUS = 256,
  FID_SONG_TRACK_INDEX = 512,
  FID_SONG_ALBUM_ART = 1024,
};

enum SongStatus : uint32_t { SONG_STATUS_DRM_VALID = 128, SONG_STATUS_DRM_INVALID = 256 };

enum NowPlayingField : uint32_t {
  FID_NOWPLAYING_INDEX = 2,
  FID_NOWPLAYING_FILEPATH = 4,
  FID_NOWPLAYING_SHUFFLE_INDEX = 8,
  FID_NOWPLAYING_TITLE = 16,
  FID_NOWPLAYING_ALBUM = 32,
  FID_NOWPLAYING_ARTIST = 64,
  FID_NOWPLAYING_ALBUM_ART = 128,
};

enum PlaylistField : uint32_t {
  FID_PLAYLIST_NAME = 2,
  FID_PLAYLIST_TYPE = 4,
  FID_PLAYLIST_UID = 8,
  FID_PLAYLIST_PL_FILEPATH = 16,
};

enum PlaylistSongsField : uint32_t {
  FID_PLAYLISTSONGS_PLAYLIST_UID = 2,
  FID_PLAYLISTSONGS_SONG_INDEX = 4,
  FID_PLAYLISTSONGS_SONG_FILEPATH = 8,
  FID_PLAYLISTSONGS_SONG_TITLE = 16,
};

// group_info's fields, used only inside this layer.
enum GroupInfoField : uint32_t { kGroupUnusedField = 2, kGroupKindField = 4, kGroupNameField = 8 };
enum GroupKind : int32_t { kAlbumGroup = 0, kArtistGroup = 1, kGenreGroup = 2, kComposerGroup = 3 };

inline constexpr char16_t kNowPlayingTable[] = u"nowplaying";
inline constexpr char16_t kPlaylistTable[] = u"user_playlist";
inline constexpr char16_t kPlaylistSongsTable[] = u"user_playlist_title";
inline constexpr char16_t kGroupInfoTable[] = u"group_info";

struct FieldSpec {
  uint32_t mask;
  pim::CEPROPID propertyId;
  uint32_t size;
};

// 8 bytes for the platform's double (5), file time (64) and blob (65) and
// for a text, whose slot holds its address; 4 for the rest.
uint32_t FieldSize(pim::CEPROPID propertyId);

class TableSpec {
 public:
  TableSpec(std::u16string name, std::vector<FieldSpec> fields, std::vector<SORTORDERSPECEX> sortOrders);
  virtual ~TableSpec() = default;

  // Empty for the song tables, which are named per storage.
  const std::u16string& name() const { return name_; }
  const std::vector<FieldSpec>& fields() const { return fields_; }
  const std::vector<SORTORDERSPECEX>& sortOrders() const { return sortOrders_; }

  // Sort order `index`; null, traced, for an index past the last.
  const SORTORDERSPECEX* sortOrderOf(size_t index) const;
  // How many of the table's fields the mask names.
  uint32_t validFieldsCount(uint32_t mask) const;
  // The bytes of a record structure of the mask's fields.
  uint32_t recordSize(uint32_t mask) const;
  // The field of a one-bit mask; null when the table has none.
  const FieldSpec* field(uint32_t mask) const;
  // Where the field lies in a record structure of `mask`.
  uint32_t offsetOf(uint32_t mask, uint32_t field) const;

 private:
  std::u16string name_;
  std::vector<FieldSpec> fields_;
  std::vector<SORTORDERSPECEX> sortOrders_;
};

// A sort order over fields of a table, in order, with their per-property
// flags.
// The properties a new table of this layout is made with, one per field.
std::vector<CEPROPSPEC> TableProperties(const TableSpec& layout);

SORTORDERSPECEX MakeSortOrder(const TableSpec& layout, std::initializer_list<std::pair<uint32_t, DWORD>> fields,
                              WORD keyFlags = 0);

const TableSpec& SongLayout();
const TableSpec& NowPlayingLayout();
const TableSpec& PlaylistLayout();
const TableSpec& PlaylistSongsLayout();
const TableSpec& GroupInfoLayout();

// Number of bits set.
uint32_t BitCount(uint32_t mask);

}  // namespace Velora::Services::Melvane
