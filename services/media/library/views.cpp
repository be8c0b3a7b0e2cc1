/*
 * Builds the view objects that MakeViews returns in view-id order. Each view turns a QueryResult's
 * field mask and value slots into records read from the song, group, playlist or now-playing
 * tables. Song views walk every storage's song table through ForEachSongTable, filtering on
 * comparison values taken from the value slots. They then reorder the pointer buffer in memory
 * with std::sort, because each table's records are appended one table after another. A view's
 * conditions give both the filter values and the sort order its tables are opened with, so the two
 * always list fields in the same order. GroupsOfType runs a Table over group info with the kind in
 * slot 0, and PlaylistSongsInfo joins playlist rows to song records by file path.
 */
#include "services/media/library/views.h"

#include <algorithm>
#include <string_view>

#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

// A condition: the field whose value slot i must match.
struct Condition {
  // A FID_ mask looked up in the view's layout; a field the layout lacks is skipped both in the
  // sort order and in the comparison values.
  uint32_t field;
  // Flags for this field's key in the order the tables are opened with; 0 unless a view asks, as
  // the song-type view does with CEDB_SORT_DESCENDING.
  DWORD sortFlags = 0;
};

// The offset is the one offsetOf gives for the field under the query's own mask, never a fixed
// position.
std::u16string_view Text(const uint8_t* record, uint32_t offset) { return RecordText(record, offset); }

// The comparison values of the conditions, from the value slots in order;
// `asText` takes every condition as a text.
std::vector<pim::CEPROPVAL> ComparisonValues(const TableSpec& layout, const std::vector<Condition>& conditions,
                                             const QueryResult& result, bool asText) {
  std::vector<pim::CEPROPVAL> values;
  // Slot i pairs with condition i, and conditions beyond kValueSlots get no value, so no more than
  // kValueSlots values are ever produced.
  for (size_t i = 0; i < conditions.size() && i < QueryResult::kValueSlots; ++i) {
    const FieldSpec* field = layout.field(conditions[i].field);
    // Skipping an unknown field does not move the slot index: slot i still belongs to condition i,
    // and the vector just comes out shorter.
    if (field == nullptr) continue;
    const ValueSlot& slot = result.values[i];
    // When asText is set, integer fields are compared as texts too; otherwise the property's own
    // type decides between the slot's text and its integer.
    if (asText || pim::TypeOf(field->propertyId) == pim::CEVT_LPWSTR) {
      // A slot holding no text is compared as the empty string instead of being left out.
      values.push_back(
          {field->propertyId, 0, std::u16string(slot.text() != nullptr ? slot.text() : std::u16string_view())});
    } else {
      values.push_back({field->propertyId, 0, slot.integer()});
    }
  }
  return values;
}

// Gives one key per known condition field, in condition order, so the index a table opens with
// matches the fields its values are compared on; keyFlags applies to the whole order.
SORTORDERSPECEX ConditionOrder(const TableSpec& layout, const std::vector<Condition>& conditions, WORD keyFlags) {
  SORTORDERSPECEX order;
  order.wKeyFlags = keyFlags;
  for (const Condition& condition : conditions) {
    const FieldSpec* field = layout.field(condition.field);
    if (field == nullptr) continue;
    // Each known field takes the next key slot, which keeps the property array and the flag array
    // aligned by index.
    order.rgPropID[order.wNumProps] = field->propertyId;
    order.rgdwFlags[order.wNumProps] = condition.sortFlags;
    ++order.wNumProps;
  }
  return order;
}

// std::sort swaps only these record pointers; the record bytes stay where they are in the result.
uint8_t** Records(QueryResult& result) { return result.pointerBuffer.data(); }

// Uses the plain < of UTF-16 code units, so the comparison is case-sensitive: "Zoo" sorts before
// "apple" because 0x5A is less than 0x61.
void SortByTitle(QueryResult& result, uint32_t fieldMask) {
  // Computed once, outside the comparator, from the caller's mask, because the title's offset
  // changes with the set of fields the mask holds.
  const uint32_t title = SongLayout().offsetOf(fieldMask, FID_SONG_TITLE);
  std::sort(Records(result),
            Records(result) + result.pointerBuffer.count(),
            [title](const uint8_t* a, const uint8_t* b) { return Text(a, title) < Text(b, title); });
}

// Album by text, then track; a record with an album before one without;
// records without an album by title.
void SortByAlbumThenTrack(QueryResult& result, uint32_t fieldMask) {
  const TableSpec& layout = SongLayout();
  const uint32_t album = layout.offsetOf(fieldMask, FID_SONG_ALBUM);
  const uint32_t track = layout.offsetOf(fieldMask, FID_SONG_TRACK_INDEX);
  const uint32_t title = layout.offsetOf(fieldMask, FID_SONG_TITLE);
  std::sort(Records(result), Records(result) + result.pointerBuffer.count(), [=](const uint8_t* a, const uint8_t* b) {
    const std::u16string_view albumA = Text(a, album);
    const std::u16string_view albumB = Text(b, album);
    if (!albumA.empty() && !albumB.empty()) {
      if (albumA != albumB) return albumA < albumB;
      // Inside one album the track index decides; records with equal tracks compare equal, and
      // std::sort gives them no fixed order.
      return RecordInteger(a, track) < RecordInteger(b, track);
    }
    // When exactly one album is empty, a goes first only if b's album is empty. For example, a
    // with "Blue" and b with no album gives true, so a comes first.
    if (albumA.empty() != albumB.empty()) return albumB.empty();
    // When both albums are empty, the title decides.
    return Text(a, title) < Text(b, title);
  });
}

// Every storage's song table in storage order, skipping one that does not
// open.
template <class ReadTable>
void ForEachSongTable(const ViewContext& context, const SORTORDERSPECEX* order, ReadTable readTable) {
  // A single TableAccess serves every storage; close runs after each attempt, whether or not open
  // succeeded, so the next storage starts from a closed table.
  TableAccess table(SongLayout(), context.volume);
  for (uint32_t i = 0; i < context.storages.count(); ++i) {
    // A null order opens the table in its default order; a storage that fails to open adds
    // nothing, and the walk goes on.
    if (table.open(context.storages.name(i), order)) readTable(table);
    table.close();
  }
}

// Every song of every storage, ordered by title when the mask asks for the title.
class AllSongs final : public View {
 public:
  explicit AllSongs(const ViewContext& context) : View(SongLayout()), context_(context) {}
  // The title is the only field this view can sort on, so any mask without it is refused.
  bool checkSortingFields(uint32_t fieldMask) const override { return (fieldMask & FID_SONG_TITLE) != 0; }
  uint32_t execute(QueryResult& result) override {
    ForEachSongTable(context_, nullptr, [&](TableAccess& table) { table.readRecords(result.fieldMask, result); });
    // Without the title, the records stay in storage order and then in each table's order.
    if ((result.fieldMask & FID_SONG_TITLE) != 0) SortByTitle(result, result.fieldMask);
    return 0;
  }

 private:
  const ViewContext& context_;
};

// Songs whose condition fields equal the query's value slots, gathered across all storages.
class SongsWhereValuesEqual final : public View {
 public:
  SongsWhereValuesEqual(const ViewContext& context, std::vector<Condition> conditions, WORD keyFlags = 0)
      : View(SongLayout()), context_(context), conditions_(std::move(conditions)), keyFlags_(keyFlags) {}
  uint32_t execute(QueryResult& result) override {
    // The order is built on each run from the fixed conditions, while the values come fresh from
    // the caller's slots each time.
    const SORTORDERSPECEX order = ConditionOrder(layout_, conditions_, keyFlags_);
    const auto values = ComparisonValues(layout_, conditions_, result, false);
    ForEachSongTable(context_, &order, [&](TableAccess& table) {
      table.readRecordsWhereValuesEqual(result.fieldMask, values, result);
    });
    const uint32_t albumTrackTitle = FID_SONG_ALBUM | FID_SONG_TRACK_INDEX | FID_SONG_TITLE;
    // Album order needs all three fields in the mask; with only album and title, for example, the
    // records fall back to title order.
    if ((result.fieldMask & albumTrackTitle) == albumTrackTitle) {
      SortByAlbumThenTrack(result, result.fieldMask);
    } else if ((result.fieldMask & FID_SONG_TITLE) != 0) {
      SortByTitle(result, result.fieldMask);
    }
    return 0;
  }

 private:
  const ViewContext& context_;
  const std::vector<Condition> conditions_;
  const WORD keyFlags_;
};

// The distinct texts of one song field, wanted_, among the songs that match the conditions.
class StringFieldValuesSetWhereValuesEqual final : public View {
 public:
  StringFieldValuesSetWhereValuesEqual(const ViewContext& context, uint32_t wanted, std::vector<Condition> conditions)
      : View(SongLayout()), context_(context), wanted_(wanted), conditions_(std::move(conditions)) {}
  // Accepts any mask that shares at least one bit with wanted_.
  bool checkSortingFields(uint32_t fieldMask) const override { return (fieldMask & wanted_) != 0; }
  uint32_t execute(QueryResult& result) override {
    const SORTORDERSPECEX order = ConditionOrder(layout_, conditions_, 0);
    // asText is true here, so every condition value is compared as a text, whatever the field's
    // type.
    const auto values = ComparisonValues(layout_, conditions_, result, true);
    ForEachSongTable(context_, &order, [&](TableAccess& table) {
      table.gatherStringFieldValuesSetWhereValuesEqual(result.fieldMask, values, result);
    });
    std::sort(Records(result), Records(result) + result.pointerBuffer.count(), [](const uint8_t* a, const uint8_t* b) {
      // Orders the gathered records by the text that starts each record.
      return Text(a, 0) < Text(b, 0);
    });
    return 0;
  }

 private:
  const ViewContext& context_;
  const uint32_t wanted_;
  const std::vector<Condition> conditions_;
};

// One named table, read whole or filtered, in the layout's sort order number sortIndex_.
class Table : public View {
 public:
  Table(const ViewContext& context, const TableSpec& layout, size_t sortIndex, std::vector<Condition> conditions = {})
      : View(layout), context_(context), sortIndex_(sortIndex), conditions_(std::move(conditions)) {}
  uint32_t execute(QueryResult& result) override {
    TableAccess table(layout_, context_.volume);
    // A table that does not open returns 0 with no records, the same code as a success.
    if (!table.open(layout_.name(), layout_.sortOrderOf(sortIndex_))) return 0;
    // With no conditions, every record is read; otherwise the caller's slots supply the values.
    if (conditions_.empty()) {
      table.readRecords(result.fieldMask, result);
    } else {
      table.readRecordsWhereValuesEqual(
          result.fieldMask, ComparisonValues(layout_, conditions_, result, false), result);
    }
    return 0;
  }

 private:
  const ViewContext& context_;
  const size_t sortIndex_;
  const std::vector<Condition> conditions_;
};

// group_info's names of one kind, as records of the one song field the
// caller asked for.
class GroupsOfType final : public View {
 public:
  // groups_ reads the group-info table filtered on its kind field; the kind is written into slot 0
  // on each run.
  GroupsOfType(const ViewContext& context, GroupKind kind, uint32_t songField)
      : View(SongLayout()),
        groups_(context, GroupInfoLayout(), 0, {{kGroupKindField}}),
        kind_(kind),
        songField_(songField) {}
  // Only the exact mask of the one song field is accepted; any other mask, even one that also
  // holds that field, is traced and refused.
  bool checkSortingFields(uint32_t fieldMask) const override {
    if (fieldMask == songField_) return true;
    TraceMvdb(u"View_GroupsOfType::checkSortingFields(): Error Field ID:%u", fieldMask);
    return false;
  }
  uint32_t execute(QueryResult& result) override {
    // Overwrites whatever the caller left in slot 0, because groups_ compares its single condition
    // against that slot.
    result.values[0].setInteger(kind_);
    const uint32_t callersMask = result.fieldMask;
    // The mask is swapped to the group name for the read and restored afterwards, so the caller
    // gets back the mask it passed in.
    result.fieldMask = kGroupNameField;
    groups_.execute(result);
    result.fieldMask = callersMask;
    return 0;
  }

 private:
  Table groups_;
  const GroupKind kind_;
  const uint32_t songField_;
};

// For the playlist number in slot 0, each of the playlist's rows becomes the matching song
// records, or a substitute when no song table holds that file.
class PlaylistSongsInfo final : public View {
 public:
  explicit PlaylistSongsInfo(const ViewContext& context) : View(SongLayout()), context_(context) {}
  bool checkSortingFields(uint32_t fieldMask) const override { return (fieldMask & FID_SONG_TITLE) != 0; }
  uint32_t execute(QueryResult& result) override {
    constexpr uint32_t kGrowth = 32;
    constexpr uint32_t kRowMask = FID_PLAYLISTSONGS_SONG_FILEPATH | FID_PLAYLISTSONGS_SONG_TITLE;
    // A separate result, so the playlist rows never mix with the song records going into the
    // caller's result.
    QueryResult rows;
    {
      TableAccess playlist(PlaylistSongsLayout(), context_.volume);
      if (playlist.open(PlaylistSongsLayout().name(), PlaylistSongsLayout().sortOrderOf(0))) {
        const pim::CEPROPVAL uid{
            PlaylistSongsLayout().field(FID_PLAYLISTSONGS_PLAYLIST_UID)->propertyId, 0, result.values[0].integer()};
        // The rows are read with only the file path and the title, under kRowMask.
        playlist.readRecordsWhereValuesEqual(kRowMask, std::span(&uid, 1), rows);
      }
    }
    // The song tables are opened once and reused for every row; a storage whose table does not
    // open is left out.
    std::vector<std::unique_ptr<TableAccess>> tables;
    for (uint32_t i = 0; i < context_.storages.count(); ++i) {
      auto table = std::make_unique<TableAccess>(SongLayout(), context_.volume);
      if (table->open(context_.storages.name(i), SongLayout().sortOrderOf(0))) tables.push_back(std::move(table));
    }
    const pim::CEPROPID pathId = SongLayout().field(FID_SONG_FILEPATH)->propertyId;
    for (uint32_t row = 0; row < rows.pointerBuffer.count(); ++row) {
      const uint8_t* entry = rows.pointerBuffer.data()[row];
      // Under kRowMask the path sits at offset 0 and the title in the next pointer-sized slot,
      // which appendSubstitute reads below.
      const std::u16string path(RecordText(entry, 0));
      const pim::CEPROPVAL value{pathId, 0, path};
      // The count before the lookup shows whether any table matched this row's path.
      const uint32_t before = result.pointerBuffer.count();
      // A path found in several storages adds one record for each match.
      for (const auto& table : tables)
        table->readRecordsWhereValuesEqual(result.fieldMask, std::span(&value, 1), result, kGrowth);
      // With no match, a substitute record is added, so every playlist row yields at least one
      // record and playlist order is kept.
      if (result.pointerBuffer.count() == before)
        appendSubstitute(result, path, RecordText(entry, sizeof(const char16_t*)), kGrowth);
    }
    return 0;
  }

 private:
  // A row whose file no song table holds: empty fields, but its path and
  // title.
  static void appendSubstitute(QueryResult& result, const std::u16string& path, const char16_t* title,
                               uint32_t growth) {
    // Builds one value per field in the caller's mask, so the substitute has the same layout as a
    // real song record.
    std::vector<pim::CEPROPVAL> values;
    for (const FieldSpec& field : SongLayout().fields()) {
      if ((result.fieldMask & field.mask) == 0) continue;
      // Integer fields become 0, and text fields other than the path and title become empty.
      if (pim::TypeOf(field.propertyId) != pim::CEVT_LPWSTR) {
        values.push_back({field.propertyId, 0, int32_t{0}});
      } else if (field.mask == FID_SONG_FILEPATH) {
        values.push_back({field.propertyId, 0, path});
      } else if (field.mask == FID_SONG_TITLE) {
        values.push_back({field.propertyId, 0, std::u16string(title)});
      } else {
        values.push_back({field.propertyId, 0, std::u16string()});
      }
    }
    // A null record, when building it fails, appends nothing.
    const uint8_t* record = EDBPropertyValuesToRecordStruct(SongLayout(), result.fieldMask, values, result);
    if (record != nullptr) result.pointerBuffer.appendData(record, growth);
  }

  const ViewContext& context_;
};

}  // namespace

// The base accepts any mask; views that can sort only on certain fields override it.
bool View::checkSortingFields(uint32_t) const { return true; }

// The push order is the id map: index i - 1 holds view id i, so the fifth push, the file-path
// view, must stay at VID_SONG_OF_FILEPATH = 5.
std::vector<std::unique_ptr<View>> MakeViews(const ViewContext& context) {
  using Conditions = std::vector<Condition>;
  // The one-field condition lists are shared setups, copied into each view that uses them.
  const Conditions artist{{FID_SONG_ARTIST}};
  const Conditions album{{FID_SONG_ALBUM}};
  const Conditions genre{{FID_SONG_GENRE}};
  const Conditions composer{{FID_SONG_COMPOSER}};
  std::vector<std::unique_ptr<View>> views;
  // Id 1 is AllSongs, and ids 2 to 4 are the now-playing, playlist and playlist-songs tables, read
  // whole in sort order 0.
  views.push_back(std::make_unique<AllSongs>(context));
  views.push_back(std::make_unique<Table>(context, NowPlayingLayout(), 0));
  views.push_back(std::make_unique<Table>(context, PlaylistLayout(), 0));
  views.push_back(std::make_unique<Table>(context, PlaylistSongsLayout(), 0));
  // The file-path view opens its tables with a unique key on the path.
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_FILEPATH}}, CEDB_SORT_UNIQUE));
  views.push_back(std::make_unique<GroupsOfType>(context, kArtistGroup, FID_SONG_ARTIST));
  views.push_back(std::make_unique<GroupsOfType>(context, kAlbumGroup, FID_SONG_ALBUM));
  views.push_back(std::make_unique<GroupsOfType>(context, kGenreGroup, FID_SONG_GENRE));
  views.push_back(std::make_unique<GroupsOfType>(context, kComposerGroup, FID_SONG_COMPOSER));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, artist));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, album));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, genre));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, composer));
  // The song-type view sorts its key on the type in descending order.
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_TYPE, CEDB_SORT_DESCENDING}}));
  // Albums of an artist: album texts gathered where the artist equals slot 0; the four views after
  // it pair fields the same way.
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(context, FID_SONG_ALBUM, artist));
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(context, FID_SONG_ARTIST, genre));
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(context, FID_SONG_ARTIST, composer));
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(context, FID_SONG_ALBUM, composer));
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(context, FID_SONG_ALBUM, genre));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_ARTIST}, {FID_SONG_ALBUM}}));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_GENRE}, {FID_SONG_ARTIST}}));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_GENRE}, {FID_SONG_ALBUM}}));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_COMPOSER}, {FID_SONG_ARTIST}}));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(context, Conditions{{FID_SONG_COMPOSER}, {FID_SONG_ALBUM}}));
  views.push_back(std::make_unique<StringFieldValuesSetWhereValuesEqual>(
      context, FID_SONG_ALBUM, Conditions{{FID_SONG_GENRE}, {FID_SONG_ARTIST}}));
  views.push_back(std::make_unique<SongsWhereValuesEqual>(
      context, Conditions{{FID_SONG_GENRE}, {FID_SONG_ARTIST}, {FID_SONG_ALBUM}}));
  // Id 27: a playlist's rows, filtered on the playlist uid held in slot 0.
  views.push_back(
      std::make_unique<Table>(context, PlaylistSongsLayout(), 0, Conditions{{FID_PLAYLISTSONGS_PLAYLIST_UID}}));
  // Id 28 is the last view, so the vector holds kViewCount entries.
  views.push_back(std::make_unique<PlaylistSongsInfo>(context));
  return views;
}

}  // namespace Velora::Services::Melvane
