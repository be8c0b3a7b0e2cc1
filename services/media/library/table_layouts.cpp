/*
 * Builds each table's layout once, on the first call to its accessor, as a function-local static.
 * Fields derives a field's mask, property id and size from its position and type; a layout is
 * built twice, first without sort orders so MakeSortOrder can look fields up by mask, then with
 * the orders it made. The TableSpec queries all walk fields in table order, the order of record
 * structures and insertion streams.
 */
#include "services/media/library/table_layouts.h"

#include <bit>

#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

constexpr WORD kPlatformDouble = 5;
constexpr WORD kPlatformFileTime = 64;
constexpr WORD kPlatformBlob = 65;

// Field i of a table: mask 2 << i, property (i << 16) | type.
std::vector<FieldSpec> Fields(std::initializer_list<WORD> types) {
  std::vector<FieldSpec> fields;
  uint32_t index = 0;
  for (const WORD type : types) {
    // Example: a text at index 2 gets mask 2 << 2 = 8 and id (2 << 16) | the text type, which is
    // FID_SONG_TITLE's bit.
    const pim::CEPROPID id = (index << 16) | type;
    fields.push_back({2u << index, id, FieldSize(id)});
    ++index;
  }
  return fields;
}

constexpr WORD kText = pim::CEVT_LPWSTR;
constexpr WORD kInteger = CEVT_I4;

TableSpec MakeSongLayout() {
  // Ten fields whose masks 2 to 1024 are the SongField values: type, status and track index are
  // integers, the rest texts.
  TableSpec fields(u"", Fields({kText, kText, kText, kText, kText, kText, kInteger, kInteger, kInteger, kText}), {});
  const DWORD up = 0;
  const DWORD down = CEDB_SORT_DESCENDING;
  return TableSpec(u"",
                   fields.fields(),
                   {MakeSortOrder(fields, {{FID_SONG_FILEPATH, up}}, CEDB_SORT_UNIQUE),
                    MakeSortOrder(fields, {{FID_SONG_ARTIST, up}}),
                    MakeSortOrder(fields, {{FID_SONG_ALBUM, up}}),
                    MakeSortOrder(fields, {{FID_SONG_GENRE, up}}),
                    MakeSortOrder(fields, {{FID_SONG_COMPOSER, up}}),
                    MakeSortOrder(fields, {{FID_SONG_TYPE, down}}),
                    MakeSortOrder(fields, {{FID_SONG_ARTIST, up}, {FID_SONG_ALBUM, up}}),
                    MakeSortOrder(fields, {{FID_SONG_GENRE, up}, {FID_SONG_ARTIST, up}}),
                    MakeSortOrder(fields, {{FID_SONG_GENRE, up}, {FID_SONG_ALBUM, up}}),
                    MakeSortOrder(fields, {{FID_SONG_COMPOSER, up}, {FID_SONG_ARTIST, up}}),
                    MakeSortOrder(fields, {{FID_SONG_COMPOSER, up}, {FID_SONG_ALBUM, up}}),
                    MakeSortOrder(fields, {{FID_SONG_GENRE, up}, {FID_SONG_ARTIST, up}, {FID_SONG_ALBUM, up}})});
}

// A table whose sort orders name its own fields.
TableSpec MakeLayout(const char16_t* name, std::initializer_list<WORD> types,
                     std::initializer_list<std::pair<std::initializer_list<std::pair<uint32_t, DWORD>>, WORD>> orders) {
  TableSpec fields(name, Fields(types), {});
  std::vector<SORTORDERSPECEX> sortOrders;
  for (const auto& [keys, flags] : orders) sortOrders.push_back(MakeSortOrder(fields, keys, flags));
  return TableSpec(name, fields.fields(), std::move(sortOrders));
}

}  // namespace

uint32_t FieldSize(pim::CEPROPID propertyId) {
  const WORD type = pim::TypeOf(propertyId);
  if (type == kPlatformDouble || type == kPlatformFileTime || type == kPlatformBlob) return 8;
  if (type == pim::CEVT_LPWSTR) return sizeof(const char16_t*);
  return 4;
}

uint32_t BitCount(uint32_t mask) { return static_cast<uint32_t>(std::popcount(mask)); }

TableSpec::TableSpec(std::u16string name, std::vector<FieldSpec> fields, std::vector<SORTORDERSPECEX> sortOrders)
    : name_(std::move(name)), fields_(std::move(fields)), sortOrders_(std::move(sortOrders)) {}

const SORTORDERSPECEX* TableSpec::sortOrderOf(size_t index) const {
  if (index >= sortOrders_.size()) {
    TraceMvdb(u"TableSpec::sortSpec(): Illegal Index : %u/%u", index, sortOrders_.size());
    return nullptr;
  }
  return &sortOrders_[index];
}

uint32_t TableSpec::validFieldsCount(uint32_t mask) const {
  uint32_t count = 0;
  // Counts fields, not bits: bits naming no field add nothing, so a caller can compare the count
  // with BitCount.
  for (const FieldSpec& field : fields_) count += (mask & field.mask) != 0 ? 1 : 0;
  return count;
}

uint32_t TableSpec::recordSize(uint32_t mask) const {
  uint32_t size = 0;
  // Example: a playlist mask of name and type (6) gives an address's size plus 4.
  for (const FieldSpec& field : fields_) size += (mask & field.mask) != 0 ? field.size : 0;
  return size;
}

const FieldSpec* TableSpec::field(uint32_t mask) const {
  for (const FieldSpec& field : fields_) {
    // Exact match, so a mask of two or more bits answers null.
    if (field.mask == mask) return &field;
  }
  return nullptr;
}

uint32_t TableSpec::offsetOf(uint32_t mask, uint32_t field) const {
  uint32_t offset = 0;
  for (const FieldSpec& layout : fields_) {
    if (layout.mask == field) break;
    // Sums the masked fields before the named one: for song mask TITLE|ARTIST|TYPE, offsetOf(mask,
    // FID_SONG_TYPE) is two address sizes. A field the table lacks answers the whole record size.
    offset += (mask & layout.mask) != 0 ? layout.size : 0;
  }
  return offset;
}

SORTORDERSPECEX MakeSortOrder(const TableSpec& layout, std::initializer_list<std::pair<uint32_t, DWORD>> fields,
                              WORD keyFlags) {
  SORTORDERSPECEX order;
  order.wKeyFlags = keyFlags;
  for (const auto& [mask, flags] : fields) {
    const FieldSpec* field = layout.field(mask);
    // A mask naming no field is skipped, and keys past CEDB_MAXSORTPROP are dropped.
    if (field == nullptr || order.wNumProps == CEDB_MAXSORTPROP) continue;
    order.rgPropID[order.wNumProps] = field->propertyId;
    order.rgdwFlags[order.wNumProps] = flags;
    ++order.wNumProps;
  }
  return order;
}

const TableSpec& SongLayout() {
  // Built once, on the first call; the language makes that initialization happen once even across
  // threads.
  static const TableSpec layout = MakeSongLayout();
  return layout;
}

const TableSpec& NowPlayingLayout() {
  static const TableSpec layout = MakeLayout(kNowPlayingTable,
                                             {kInteger, kText, kInteger, kText, kText, kText, kText},
                                             {{{{FID_NOWPLAYING_INDEX, 0}}, CEDB_SORT_UNIQUE}});
  return layout;
}

const TableSpec& PlaylistLayout() {
  static const TableSpec layout =
      MakeLayout(kPlaylistTable,
                 {kText, kInteger, kInteger, kText},
                 {{{{FID_PLAYLIST_NAME, 0}}, 0}, {{{FID_PLAYLIST_TYPE, 0}, {FID_PLAYLIST_NAME, 0}}, 0}});
  return layout;
}

const TableSpec& PlaylistSongsLayout() {
  static const TableSpec layout =
      MakeLayout(kPlaylistSongsTable,
                 {kInteger, kInteger, kText, kText},
                 {{{{FID_PLAYLISTSONGS_PLAYLIST_UID, 0}, {FID_PLAYLISTSONGS_SONG_INDEX, 0}}, CEDB_SORT_UNIQUE}});
  return layout;
}

const TableSpec& GroupInfoLayout() {
  static const TableSpec layout = MakeLayout(
      kGroupInfoTable, {kText, kInteger, kText}, {{{{kGroupKindField, 0}, {kGroupNameField, 0}}, CEDB_SORT_UNIQUE}});
  return layout;
}

std::vector<CEPROPSPEC> TableProperties(const TableSpec& layout) {
  std::vector<CEPROPSPEC> properties;
  // One property per field, in table order.
  for (const FieldSpec& field : layout.fields()) properties.push_back({1, field.propertyId, 0});
  return properties;
}

}  // namespace Velora::Services::Melvane
