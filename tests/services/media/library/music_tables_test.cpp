// The music tables over a two-storage library: result codes, storage names,
// every view, orders, distinct values, the playlist's substitute rows and
// the string-length limit.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/library_writer.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/library/record_text.h"
#include "services/media/library/table_access.h"
#include "tests/support/device_fixture.h"

namespace melvane = Velora::Services::Melvane;

namespace {

using melvane::Database;
using melvane::QueryResult;

// Two storages: "device" and "Card". ArtistA's songs lie on both; "artista"
// differs from it only by case; two songs have no album; the playlist's
// second entry is in no song table.
constexpr char kLibrary[] =
    "song\tdevice\t2\t\\d\\b2.mp3\tBravo Two\tArtistA\tAlbum1\tRock\tComp1\n"
    "song\tdevice\t1\t\\d\\a1.mp3\tAlpha One\tArtistA\tAlbum1\tRock\tComp1\n"
    "song\tCard\t3\t\\c\\a3.mp3\tCharlie\tArtistA\tAlbum1\tRock\tComp2\n"
    "song\tCard\t1\t\\c\\x.mp3\tXray\tartista\tAlbum2\tJazz\tComp2\n"
    "song\tdevice\t0\t\\d\\loose.mp3\tLoose\tArtistA\t\tRock\tComp1\n"
    "song\tCard\t0\t\\c\\loose2.mp3\tEcho\tArtistA\t\tRock\tComp1\n"
    "playlist\t7\t2\tMix\t\\p\\mix.m3u\n"
    "entry\t7\t1\t\\gone.mp3\tGone Song\n"
    "entry\t7\t0\t\\c\\x.mp3\tXray as listed\n";

// The library text is parsed first and then written. Either step's error text is reported with the
// failed assertion.
void WriteLibrary(const char* text) {
  std::string error;
  const auto library = melvane::ParseLibraryDescription(text, &error);
  ASSERT_TRUE(library) << error;
  ASSERT_TRUE(melvane::WriteLibrary(*library, &error)) << error;
}

// A nowplaying record's values, as the insertion stream carries them.
struct NowPlayingRow {
  int32_t index;
  const char16_t* path;
  int32_t shuffle;
  const char16_t* title;
};

// Each record is laid out as index (4 bytes), path pointer, shuffle (4 bytes) and title pointer.
// Strings travel as pointer values, not as characters, so the strings a row points to must outlive
// the insert that reads the stream.
std::vector<uint8_t> Stream(const std::vector<NowPlayingRow>& rows) {
  std::vector<uint8_t> stream;
  for (const NowPlayingRow& row : rows) {
    // Copies the raw bytes of one value onto the end of the stream.
    const auto append = [&stream](const void* value, size_t size) {
      const auto* bytes = static_cast<const uint8_t*>(value);
      stream.insert(stream.end(), bytes, bytes + size);
    };
    append(&row.index, 4);
    append(&row.path, sizeof row.path);
    append(&row.shuffle, 4);
    append(&row.title, sizeof row.title);
  }
  return stream;
}

// The four nowplaying fields, one for each value that Stream writes per row.
constexpr uint32_t kNowPlayingMask = melvane::FID_NOWPLAYING_INDEX | melvane::FID_NOWPLAYING_FILEPATH |
                                     melvane::FID_NOWPLAYING_SHUFFLE_INDEX | melvane::FID_NOWPLAYING_TITLE;

class MusicTablesTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // The library is written before init, so the database finds the song and playlist data when it
    // mounts.
    WriteLibrary(kLibrary);
    ASSERT_TRUE(database_.init());
    // A notification with no bytes makes the tables take their names afresh (as
    // StorageNamesFromRegistry shows). The views below then return songs from both "device" and
    // "Card".
    database_.storageNames().CallBack_ModifyStorageNames(nullptr, 0);
  }

  uint32_t Insert(const std::vector<NowPlayingRow>& rows, uint32_t* written = nullptr) {
    const std::vector<uint8_t> stream = Stream(rows);
    melvane::InsertRequest request{
        melvane::TID_NOWPLAYING, kNowPlayingMask, static_cast<uint32_t>(rows.size()), stream.data()};
    const uint32_t code = database_.insert(request);
    // request.written tells how many records the insert stored. It is read back even when the code
    // reports a failure.
    if (written != nullptr) *written = request.written;
    return code;
  }

  // The records of a query as lines; the code in *code.
  std::vector<std::string> Query(uint32_t view, uint32_t mask,
                                 const std::vector<std::variant<int32_t, std::u16string>>& slots, uint32_t* code) {
    QueryResult result;
    result.viewId = view;
    result.fieldMask = mask;
    // Slot i fills condition value i, as text or as an integer, whichever the variant holds.
    // Unused slots are left as QueryResult made them.
    for (size_t i = 0; i < slots.size(); ++i) {
      if (const auto* text = std::get_if<std::u16string>(&slots[i])) {
        result.values[i].setString(text->c_str());
      } else {
        result.values[i].setInteger(std::get<int32_t>(slots[i]));
      }
    }
    *code = database_.query(result);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < result.recordCount; ++i) {
      lines.push_back(ce::Utf16ToUtf8(melvane::RecordLine(melvane::ViewLayout(view), mask, result.records[i])));
    }
    return lines;
  }

  Database database_;
};

struct ViewCase {
  const char* name;
  uint32_t view;
  uint32_t mask;
  std::vector<std::variant<int32_t, std::u16string>> slots;
  // The lines in the exact order the view must return them.
  std::vector<std::string> expected;
};

class ViewTest : public MusicTablesTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewTest, TheViewAnswersItsRecordsInOrder) {
  // The rows are inserted as index 1 and then index 0. NowPlayingByIndex still expects index 0
  // first, so that view orders by index, not by insertion.
  ASSERT_EQ(Insert({{1, u"\\c\\x.mp3", 0, u"Xray"}, {0, u"\\d\\a1.mp3", 1, u"Alpha One"}}), 0u);
  // 99 is not a code the database gives, so a query that never sets the code fails the check.
  uint32_t code = 99;
  EXPECT_EQ(Query(GetParam().view, GetParam().mask, GetParam().slots, &code), GetParam().expected);
  EXPECT_EQ(code, 0u);
}

using namespace melvane;

INSTANTIATE_TEST_SUITE_P(
    Views, ViewTest,
    ::testing::Values(
        ViewCase{"AllSongsByTitle",
                 TID_SONG,
                 FID_SONG_TITLE,
                 {},
                 {"Alpha One", "Bravo Two", "Charlie", "Echo", "Loose", "Xray"}},
        ViewCase{"NowPlayingByIndex",
                 TID_NOWPLAYING,
                 FID_NOWPLAYING_INDEX | FID_NOWPLAYING_FILEPATH,
                 {},
                 {"0\t\\d\\a1.mp3", "1\t\\c\\x.mp3"}},
        ViewCase{"Playlists", TID_PLAYLIST, FID_PLAYLIST_NAME | FID_PLAYLIST_UID, {}, {"Mix\t7"}},
        ViewCase{"PlaylistRowsByUidAndIndex",
                 TID_PLAYLISTSONGS,
                 0x1E,
                 {},
                 {"7\t0\t\\c\\x.mp3\tXray as listed", "7\t1\t\\gone.mp3\tGone Song"}},
        ViewCase{"SongOfFilePath",
                 VID_SONG_OF_FILEPATH,
                 FID_SONG_FILEPATH | FID_SONG_TITLE,
                 {u"\\c\\a3.mp3"},
                 {"\\c\\a3.mp3\tCharlie"}},
        ViewCase{"ArtistsKeepCase", VID_ARTISTS, FID_SONG_ARTIST, {}, {"ArtistA", "artista"}},
        ViewCase{"Albums", VID_ALBUMS, FID_SONG_ALBUM, {}, {"Album1", "Album2"}},
        ViewCase{"Genres", VID_GENRES, FID_SONG_GENRE, {}, {"Jazz", "Rock"}},
        ViewCase{"Composers", VID_COMPOSERS, FID_SONG_COMPOSER, {}, {"Comp1", "Comp2"}},
        ViewCase{"SongsOfArtistFromBothStoragesByTitle",
                 VID_SONGS_OF_ARTIST,
                 FID_SONG_TITLE,
                 {u"ArtistA"},
                 {"Alpha One", "Bravo Two", "Charlie", "Echo", "Loose"}},
        ViewCase{"SongsOfArtistByAlbumAndTrackEmptyAlbumsLast",
                 VID_SONGS_OF_ARTIST,
                 FID_SONG_ALBUM | FID_SONG_TITLE | FID_SONG_TRACK_INDEX,
                 {u"ArtistA"},
                 {"Album1\tAlpha One\t1", "Album1\tBravo Two\t2", "Album1\tCharlie\t3", "\tEcho\t0", "\tLoose\t0"}},
        ViewCase{"SongsOfAlbumInTrackOrder",
                 VID_SONGS_OF_ALBUM,
                 FID_SONG_ALBUM | FID_SONG_TITLE | FID_SONG_TRACK_INDEX,
                 {u"Album1"},
                 {"Album1\tAlpha One\t1", "Album1\tBravo Two\t2", "Album1\tCharlie\t3"}},
        ViewCase{"SongsOfGenre", VID_SONGS_OF_GENRE, FID_SONG_TITLE, {u"Jazz"}, {"Xray"}},
        ViewCase{"SongsOfComposer", VID_SONGS_OF_COMPOSER, FID_SONG_TITLE, {u"Comp2"}, {"Charlie", "Xray"}},
        ViewCase{"SongsOfType",
                 VID_SONGS_OF_TYPE,
                 FID_SONG_TITLE,
                 {0},
                 {"Alpha One", "Bravo Two", "Charlie", "Echo", "Loose", "Xray"}},
        ViewCase{
            "AlbumsOfArtistOnceAcrossStorages", VID_ALBUMS_OF_ARTIST, FID_SONG_ALBUM, {u"ArtistA"}, {"", "Album1"}},
        ViewCase{"ArtistsOfGenre", VID_ARTISTS_OF_GENRE, FID_SONG_ARTIST, {u"Rock"}, {"ArtistA"}},
        ViewCase{"ArtistsOfComposerDifferingByCase",
                 VID_ARTISTS_OF_COMPOSER,
                 FID_SONG_ARTIST,
                 {u"Comp2"},
                 {"ArtistA", "artista"}},
        ViewCase{"AlbumsOfComposer", VID_ALBUMS_OF_COMPOSER, FID_SONG_ALBUM, {u"Comp1"}, {"", "Album1"}},
        ViewCase{"AlbumsOfGenre", VID_ALBUMS_OF_GENRE, FID_SONG_ALBUM, {u"Jazz"}, {"Album2"}},
        ViewCase{"SongsOfArtistAlbum",
                 VID_SONGS_OF_ARTIST_ALBUM,
                 FID_SONG_TITLE,
                 {u"ArtistA", u"Album1"},
                 {"Alpha One", "Bravo Two", "Charlie"}},
        ViewCase{
            "SongsOfGenreArtistIsExact", VID_SONGS_OF_GENRE_ARTIST, FID_SONG_TITLE, {u"Jazz", u"artista"}, {"Xray"}},
        ViewCase{"SongsOfGenreAlbum",
                 VID_SONGS_OF_GENRE_ALBUM,
                 FID_SONG_TITLE,
                 {u"Rock", u"Album1"},
                 {"Alpha One", "Bravo Two", "Charlie"}},
        ViewCase{
            "SongsOfComposerArtist", VID_SONGS_OF_COMPOSER_ARTIST, FID_SONG_TITLE, {u"Comp2", u"ArtistA"}, {"Charlie"}},
        ViewCase{"SongsOfComposerWithoutAlbum",
                 VID_SONGS_OF_COMPOSER_ALBUM,
                 FID_SONG_TITLE,
                 {u"Comp1", u""},
                 {"Echo", "Loose"}},
        ViewCase{
            "AlbumsOfGenreArtist", VID_ALBUMS_OF_GENRE_ARTIST, FID_SONG_ALBUM, {u"Rock", u"ArtistA"}, {"", "Album1"}},
        ViewCase{"SongsOfGenreArtistAlbum",
                 VID_SONGS_OF_GENRE_ARTIST_ALBUM,
                 FID_SONG_TITLE,
                 {u"Rock", u"ArtistA", u"Album1"},
                 {"Alpha One", "Bravo Two", "Charlie"}},
        ViewCase{"SongsOfPlaylist",
                 VID_SONGS_OF_PLAYLIST,
                 FID_PLAYLISTSONGS_SONG_FILEPATH | FID_PLAYLISTSONGS_SONG_TITLE,
                 {7},
                 {"\\c\\x.mp3\tXray as listed", "\\gone.mp3\tGone Song"}},
        ViewCase{"SongsInfoOfPlaylistWithASubstituteRow",
                 VID_SONGS_INFO_OF_PLAYLIST,
                 FID_SONG_FILEPATH | FID_SONG_TITLE | FID_SONG_ARTIST | FID_SONG_TRACK_INDEX,
                 {7},
                 {"\\c\\x.mp3\tXray\tartista\t1", "\\gone.mp3\tGone Song\t\t0"}},
        ViewCase{"AStringConditionGivenAnIntegerComparesWithTheEmptyText",
                 VID_SONGS_OF_COMPOSER_ALBUM,
                 FID_SONG_TITLE,
                 {u"Comp1", 5},
                 {"Echo", "Loose"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  const char* name;
  uint32_t view;
  uint32_t mask;
  uint32_t code;
};

class CodeTest : public MusicTablesTest, public ::testing::WithParamInterface<CodeCase> {};

// Every code case queries with the single slot "ArtistA" and must return no records.
TEST_P(CodeTest, TheQueryAnswersItsCode) {
  uint32_t code = 99;
  EXPECT_TRUE(Query(GetParam().view, GetParam().mask, {u"ArtistA"}, &code).empty());
  EXPECT_EQ(code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeTest,
    ::testing::Values(CodeCase{"ViewZeroIsNone", 0, FID_SONG_TITLE, 2},
                      CodeCase{"ViewTwentyNineIsNone", 29, FID_SONG_TITLE, 2},
                      CodeCase{"BitZeroIsNoField", VID_SONGS_OF_ARTIST, FID_SONG_TITLE | 1, 3},
                      CodeCase{"BitElevenIsNoField", VID_SONGS_OF_ARTIST, FID_SONG_TITLE | 2048, 3},
                      CodeCase{"ArtistsRefuseTheTitle", VID_ARTISTS, FID_SONG_TITLE, 5},
                      CodeCase{"RefusalComesBeforeTheFieldCount", VID_ARTISTS, FID_SONG_TITLE | 2048, 5},
                      CodeCase{"AllSongsNeedTheTitle", TID_SONG, FID_SONG_ARTIST, 5},
                      CodeCase{"DistinctValuesNeedTheirField", VID_ALBUMS_OF_ARTIST, FID_SONG_TITLE, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicTablesTest, AnUnmountedVolumeAnswersEight) {
  // Never initialised, so nothing is mounted. All three calls answer 8, while the fixture's
  // mounted database reports status 0.
  Database unmounted;
  QueryResult result;
  result.viewId = TID_SONG;
  result.fieldMask = FID_SONG_TITLE;
  EXPECT_EQ(unmounted.getStatus(), 8u);
  EXPECT_EQ(unmounted.query(result), 8u);
  EXPECT_EQ(unmounted.clearTable(TID_NOWPLAYING), 8u);
  EXPECT_EQ(database_.getStatus(), 0u);
}

TEST_F(MusicTablesTest, OnlyTheProgramsTablesAreClearedOrInserted) {
  melvane::InsertRequest request{TID_SONG, FID_SONG_TITLE, 0, nullptr};
  // One request is reused, with only tableId changed for each table. Tables 0, 1 and 5 answer 2
  // both for clearing and for inserting.
  for (const uint32_t table : {0u, 1u, 5u}) {
    request.tableId = table;
    EXPECT_EQ(database_.clearTable(table), 2u) << table;
    EXPECT_EQ(database_.insert(request), 2u) << table;
  }
  EXPECT_EQ(database_.clearTable(TID_NOWPLAYING), 0u);
  EXPECT_EQ(database_.clearTable(TID_PLAYLIST), 0u);
  uint32_t code = 99;
  // Clearing the playlist table leaves the playlist view with no records. The returned code is not
  // checked here.
  EXPECT_TRUE(Query(TID_PLAYLIST, FID_PLAYLIST_NAME, {}, &code).empty());
}

TEST_F(MusicTablesTest, ClearingNowPlayingEmptiesItAndAFailedInsertKeepsTheRecordsBefore) {
  ASSERT_EQ(Insert({{0, u"\\a", 0, u"A"}, {1, u"\\b", 1, u"B"}}), 0u);
  ASSERT_EQ(database_.clearTable(TID_NOWPLAYING), 0u);
  uint32_t written = 99;
  // Index 1 twice: the unique index refuses the third record.
  EXPECT_EQ(Insert({{0, u"\\a", 0, u"A"}, {1, u"\\b", 1, u"B"}, {1, u"\\c", 2, u"C"}}, &written), 1u);
  EXPECT_EQ(written, 2u);
  uint32_t code = 99;
  // Only "A" and "B" remain. The rows inserted before the clear are gone.
  EXPECT_EQ(Query(TID_NOWPLAYING, FID_NOWPLAYING_TITLE, {}, &code), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MusicTablesTest, AReplacementThatFailsPartWayKeepsTheOldRecordsWhole) {
  ASSERT_EQ(Insert({{0, u"\\old", 0, u"Old"}}), 0u);
  // Index 1 twice: the third record is refused after the table was cleared.
  const std::vector<uint8_t> bad = Stream({{0, u"\\a", 0, u"A"}, {1, u"\\b", 1, u"B"}, {1, u"\\c", 2, u"C"}});
  melvane::InsertRequest failing{TID_NOWPLAYING, kNowPlayingMask, 3, bad.data()};
  // The replacement fails on its third record. Written stays 0, and the old record is still there
  // afterwards, so the failed replacement does not leave the table half written.
  EXPECT_EQ(database_.replaceTable(failing), 1u);
  EXPECT_EQ(failing.written, 0u);
  uint32_t code = 99;
  EXPECT_EQ(Query(TID_NOWPLAYING, FID_NOWPLAYING_TITLE, {}, &code), (std::vector<std::string>{"Old"}));

  const std::vector<uint8_t> good = Stream({{0, u"\\a", 0, u"A"}, {1, u"\\b", 1, u"B"}});
  melvane::InsertRequest replacing{TID_NOWPLAYING, kNowPlayingMask, 2, good.data()};
  // A replacement that succeeds takes out "Old" and leaves just the two new records.
  EXPECT_EQ(database_.replaceTable(replacing), 0u);
  EXPECT_EQ(replacing.written, 2u);
  EXPECT_EQ(Query(TID_NOWPLAYING, FID_NOWPLAYING_TITLE, {}, &code), (std::vector<std::string>{"A", "B"}));
}

TEST_F(MusicTablesTest, AnInsertMaskWithAFieldTheTableLacksWritesNothing) {
  const std::vector<uint8_t> stream = Stream({{0, u"\\a", 0, u"A"}});
  // 256 is a bit outside the nowplaying fields. The whole insert then fails with 1 before even the
  // first record is written.
  melvane::InsertRequest request{TID_NOWPLAYING, kNowPlayingMask | 256, 1, stream.data()};
  EXPECT_EQ(database_.insert(request), 1u);
  EXPECT_EQ(request.written, 0u);
}

TEST_F(MusicTablesTest, NowPlayingMadeTwiceIsOnlyTraced) {
  // The capture gets the trace lines written during the second init, so the unmount and the failed
  // table creation can be found in them.
  ce::DebugOutputCapture capture(true);
  ASSERT_TRUE(database_.init()) << "a second init unmounts and mounts again";
  EXPECT_NE(capture.Text().find(u"MVDB: Volume::unmount()\n"), std::u16string::npos);
  EXPECT_NE(capture.Text().find(u"MVDB: Volume::createDatabase() : CeCreateDatabaseWithProps Failed : 183\n"),
            std::u16string::npos);
  // Although the table creation failed and was only traced, the nowplaying table still takes an
  // insert.
  EXPECT_EQ(Insert({{0, u"\\a", 0, u"A"}}), 0u);
}

// The "MVDB: " lines written while it lived, without their prefix.
std::vector<std::u16string> MvdbLines(const std::u16string& text) {
  constexpr std::u16string_view kPrefix = u"MVDB: ";
  std::vector<std::u16string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    // A view into text; each kept line is copied into its own string when it is added.
    const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    if (line.starts_with(kPrefix)) lines.emplace_back(line.substr(kPrefix.size()));
    start = end + 1;
  }
  return lines;
}

// Runs a query with no condition slots and returns only its code.
uint32_t QueryView(Database& database, uint32_t view, uint32_t mask) {
  QueryResult result;
  result.viewId = view;
  result.fieldMask = mask;
  return database.query(result);
}

struct TraceCase {
  const char* what;
  // Receives the fixture's mounted database. Cases that need an unmounted database or a bare
  // volume make their own and ignore this argument.
  uint32_t (*run)(Database& mounted);
  uint32_t answer;
  std::vector<std::u16string> lines;
};

TEST_F(MusicTablesTest, EachRefusalIsTracedInItsOwnWords) {
  // One condition on the first nowplaying field, used only to seek in a table that is not open.
  static const std::vector<pim::CEPROPVAL> kEqual{{melvane::NowPlayingLayout().fields()[0].propertyId, 0, int32_t{0}}};
  const TraceCase cases[] = {
      {"clearing a table that is not the program's",
       [](Database& d) { return d.clearTable(TID_SONG); },
       2,
       {u"Database::findTableSpec(): Error TABLE_ID:1", u"Error Table ID:1"}},
      {"inserting into a table that is not the program's",
       [](Database& d) {
         melvane::InsertRequest request{5, FID_SONG_TITLE, 0, nullptr};
         return d.insert(request);
       },
       2,
       {u"Database::findTableSpec(): Error TABLE_ID:5", u"Database::insert(): Error table id !"}},
      {"a view that does not exist",
       [](Database& d) { return QueryView(d, 0, FID_SONG_TITLE); },
       2,
       {u"Database::findView(): Error TABLE_ID:0", u"Database::query(): View not found !"}},
      {"a mask the view refuses",
       [](Database& d) { return QueryView(d, TID_SONG, FID_SONG_ARTIST); },
       5,
       {u"No sorting fields in queried fields !"}},
      {"a group view asked for another field",
       [](Database& d) { return QueryView(d, VID_ARTISTS, FID_SONG_TITLE); },
       5,
       {u"View_GroupsOfType::checkSortingFields(): Error Field ID:8", u"No sorting fields in queried fields !"}},
      {"a sort order the table does not have",
       [](Database&) { return melvane::NowPlayingLayout().sortOrderOf(1) == nullptr ? 0u : 1u; },
       0,
       {u"TableSpec::sortSpec(): Illegal Index : 1/1"}},
      {"a mask with a bit that is no field",
       [](Database& d) { return QueryView(d, VID_SONGS_OF_ARTIST, FID_SONG_TITLE | 1); },
       3,
       {u"Valid Fields Count = 1/2"}},
      {"an insertion mask with a field the table lacks",
       [](Database& d) {
         melvane::InsertRequest request{TID_NOWPLAYING, kNowPlayingMask | 256, 0, nullptr};
         return d.insert(request);
       },
       1,
       {u"TableAccess::insertRecords(): Error Field IDs: 286"}},
      {"a second mount",
       [](Database& d) { return d.init() ? 0u : 1u; },
       0,
       {u"Database::init()",
        u"\\Application Data\\Zeq\\Melvane_Eng\\Melvane_Eng.vol",
        u"Volume::mount()",
        u"Volume::unmount()",
        u"Volume::createDatabase() : CeCreateDatabaseWithProps Failed : 183"}},
      {"a query before the volume is mounted",
       [](Database&) {
         Database unmounted;
         return QueryView(unmounted, TID_SONG, FID_SONG_TITLE);
       },
       8,
       {u"Database::query(): EDB not ready !"}},
      {"clearing before the volume is mounted",
       [](Database&) {
         Database unmounted;
         return unmounted.clearTable(TID_NOWPLAYING);
       },
       8,
       {u"Database::clearTable(): EDB not ready !"}},
      {"inserting before the volume is mounted",
       [](Database&) {
         Database unmounted;
         melvane::InsertRequest request{TID_NOWPLAYING, kNowPlayingMask, 0, nullptr};
         return unmounted.insert(request);
       },
       1,
       {u"EDB unmounted !"}},
      {"making a table on a volume that is not mounted",
       [](Database&) { return melvane::Volume{}.createDatabase(melvane::NowPlayingLayout()) ? 1u : 0u; },
       0,
       {u"Volume::createDatabase(): unmounted"}},
      {"seeking the first record of a closed table",
       [](Database&) {
         melvane::Volume volume;
         return uint32_t(melvane::TableAccess(melvane::NowPlayingLayout(), volume).seekFromBeginning());
       },
       0,
       {u"Database::seekFromBeginning(): db not open"}},
      {"seeking on in a closed table",
       [](Database&) {
         melvane::Volume volume;
         return uint32_t(melvane::TableAccess(melvane::NowPlayingLayout(), volume).seekFromCurrent());
       },
       0,
       {u"Database::seekFromCurrent(): db not open"}},
      {"seeking equal values in a closed table",
       [](Database&) {
         melvane::Volume volume;
         return uint32_t(melvane::TableAccess(melvane::NowPlayingLayout(), volume).seekPropertiesEqual(kEqual, false));
       },
       0,
       {u"Database::seekPropertiesEqual(): db not open"}},
      {"reading a closed table",
       [](Database&) {
         melvane::Volume volume;
         std::vector<pim::CEPROPVAL> values;
         const pim::CEPROPID ids[] = {melvane::NowPlayingLayout().fields()[0].propertyId};
         return uint32_t(melvane::TableAccess(melvane::NowPlayingLayout(), volume).readRecord(ids, &values));
       },
       0,
       {u"Database::readRecord(): db not open"}},
      {"clearing a closed table",
       [](Database&) {
         melvane::Volume volume;
         return uint32_t(melvane::TableAccess(melvane::NowPlayingLayout(), volume).clearRecords());
       },
       0,
       {u"Database::seekFromBeginning(): db not open"}},
  };
  for (const TraceCase& c : cases) {
    // A new capture for each case, so each case's lines are compared alone. The comparison is
    // exact, so an extra or missing MVDB line fails the case.
    ce::DebugOutputCapture capture(true);
    EXPECT_EQ(c.run(database_), c.answer) << c.what;
    EXPECT_EQ(MvdbLines(capture.Text()), c.lines) << c.what;
  }
}

TEST_F(MusicTablesTest, AStorageWithoutATableIsSkipped) {
  // "device" always comes first, so two names give a count of 3. "Missing" has no table and is
  // skipped; the query still answers 0 and finds the Card song.
  database_.storageNames().setNames(u"Card;Missing;");
  ASSERT_EQ(database_.storageNames().count(), 3u);
  uint32_t code = 99;
  EXPECT_EQ(Query(VID_SONGS_OF_GENRE, FID_SONG_TITLE, {u"Jazz"}, &code), (std::vector<std::string>{"Xray"}));
  EXPECT_EQ(code, 0u);
}

struct LengthCase {
  const char* name;
  size_t length;
  size_t records;
};

class LengthTest : public MusicTablesTest, public ::testing::WithParamInterface<LengthCase> {};

// 503 units and the terminator fill a 1008-byte segment; 504 do not fit, so
// the reading stops there and the query still answers 0.
TEST_P(LengthTest, ATextTooLongForASegmentEndsTheReading) {
  // The long title sits in the middle record, so the test shows whether the reading stops at that
  // record or skips it.
  const std::u16string title(GetParam().length, u'x');
  ASSERT_EQ(Insert({{0, u"\\a", 0, u"A"}, {1, u"\\b", 1, title.c_str()}, {2, u"\\c", 2, u"C"}}), 0u);
  uint32_t code = 99;
  // With 504 units the reading stops at the second record: only the index-0 row comes back, and
  // the "C" row after it is lost too.
  EXPECT_EQ(Query(TID_NOWPLAYING, FID_NOWPLAYING_INDEX | FID_NOWPLAYING_TITLE, {}, &code).size(), GetParam().records);
  EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LengthTest,
                         ::testing::Values(LengthCase{"FiveHundredThree", 503, 3},
                                           LengthCase{"FiveHundredFour", 504, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects every name from index 0 to count() - 1 in order. Index 0 is "device" in every case
// below.
std::vector<std::u16string> Names(const melvane::SongTables& tables) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < tables.count(); ++i) names.emplace_back(tables.name(i));
  return names;
}

struct NamesCase {
  const char* name;
  std::u16string value;
  std::vector<std::u16string> expected;
};

class StorageNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(StorageNamesTest, TheValueGivesTheStorages) {
  melvane::SongTables tables;
  ce::DebugOutputCapture quiet(true);
  // Traces written while the names are parsed go into the capture.
  tables.setNames(GetParam().value);
  EXPECT_EQ(Names(tables), GetParam().expected);
}

// 31 units are one more than the longest name that is kept.
const std::u16string k31(31, u'L');
const std::u16string k30(30, u'M');

INSTANTIATE_TEST_SUITE_P(
    Values, StorageNamesTest,
    ::testing::Values(NamesCase{"TwoNamesEachEnded", u"SD;USB;", {u"device", u"SD", u"USB"}},
                      NamesCase{"ANameWithoutItsSemicolon", u"SD", {u"device"}},
                      NamesCase{"TextAfterTheLastSemicolon", u"SD;USB", {u"device", u"SD"}},
                      NamesCase{"ThirtyOneUnitsAreSkipped", k31 + u";USB;", {u"device", u"USB"}},
                      NamesCase{"ThirtyUnitsAreKept", k30 + u";", {u"device", k30}},
                      NamesCase{"AtMostFiveCards", u"a;b;c;d;e;f;", {u"device", u"a", u"b", u"c", u"d", u"e"}},
                      NamesCase{"QuotesAreJustText", u"O'Brien\" x;", {u"device", u"O'Brien\" x"}},
                      NamesCase{"EmptyValue", u"", {u"device"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StorageNames, AShorterNameLeavesNothingOfTheLongerOne) {
  melvane::SongTables tables;
  ce::DebugOutputCapture quiet(true);
  tables.setNames(u"LongerCardName;");
  // The second value replaces the first completely: "ab" keeps no trailing characters of
  // "LongerCardName".
  tables.setNames(u"ab;");
  EXPECT_EQ(Names(tables), (std::vector<std::u16string>{u"device", u"ab"}));
}

TEST(StorageNames, TheNotifiedBytesAreReadWithoutATerminator) {
  melvane::SongTables tables;
  ce::DebugOutputCapture quiet(true);
  const std::u16string value = u"SD;USB;";
  // The notification gives 7 units as 14 bytes with no terminator, and all three names are still
  // found, so the bytes are read by their count.
  tables.CallBack_ModifyStorageNames(reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size() * 2));
  EXPECT_EQ(Names(tables), (std::vector<std::u16string>{u"device", u"SD", u"USB"}));
}

class StorageNamesFromRegistry : public velora::testing::DeviceTest {};

TEST_F(StorageNamesFromRegistry, AValueTooLongForTheBufferKeepsTheNames) {
  melvane::SongTables tables;
  ce::DebugOutputCapture quiet(true);
  ASSERT_TRUE(
      SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kAvailableStorageCard, u"SD;")));
  // With no bytes, the names are read from the registry value just written.
  tables.CallBack_ModifyStorageNames(nullptr, 0);
  ASSERT_EQ(Names(tables), (std::vector<std::u16string>{u"device", u"SD"}));
  // 4 + 300 + 1 = 305 units. The callback then keeps the earlier "SD" instead of taking any part
  // of this value.
  const std::u16string tooLong = u"USB;" + std::u16string(300, u'x') + u";";
  ASSERT_TRUE(SUCCEEDED(
      RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kAvailableStorageCard, tooLong.c_str())));
  tables.CallBack_ModifyStorageNames(nullptr, 0);
  EXPECT_EQ(Names(tables), (std::vector<std::u16string>{u"device", u"SD"}));
}

}  // namespace
