// The music database over a small library on a temporary device: the song
// selections and their conditions, group lists with the placeholder names,
// the now-playing list written and read back, the shuffle with a scripted
// random source, the group tree, the album-art runs, the list limit and the
// playlists.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "services/media/library/library_writer.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/library/record_text.h"
#include "services/media/music_database/music_database.h"
#include "tests/support/device_fixture.h"

namespace melvane = Velora::Services::Melvane;

namespace {

using Velora::database::FOLD_COLLAPSED;
using Velora::database::FOLD_EXPANDED;
using Velora::database::FOLD_NONE;
using Velora::database::MusicDatabase;
using Velora::database::MusicInfo;
using Velora::database::MusicTreeInfo;
using Velora::database::MusicWhereConditions;
using Velora::database::PlaylistInfo;

// ArtistB's songs carry two album-art paths; one song's artist is the
// audio manager's placeholder spelled in another case.
constexpr char kLibrary[] =
    "song\tdevice\t1\t\\m\\a1.mp3\tAlpha\tArtistA\tAlbumA\tRock\tComp1\t\\art\\a.jpg\n"
    "song\tdevice\t2\t\\m\\a2.mp3\tBeta\tArtistA\tAlbumA\tRock\tComp1\t\\art\\a.jpg\n"
    "song\tdevice\t1\t\\m\\b1.mp3\tGamma\tArtistB\tAlbumB\tRock\tComp2\t\\art\\b.jpg\n"
    "song\tdevice\t2\t\\m\\b2.mp3\tDelta\tArtistB\tAlbumC\tJazz\tComp2\t\\art\\c.jpg\n"
    "song\tdevice\t1\t\\m\\u.mp3\tEpsilon\tunknown ARTIST\tAlbumA\tRock\tComp1\n"
    "playlist\t0\t1\tZero\t\\p\\zero.m3u\n"
    "playlist\t12\t0\tTwelve\t\\p\\twelve.m3u\n";

// The text description is parsed and then written as the device's library. Either step's error
// text goes into the failure message.
void WriteLibrary(const std::string& text) {
  std::string error;
  const auto library = melvane::ParseLibraryDescription(text, &error);
  ASSERT_TRUE(library) << error;
  ASSERT_TRUE(melvane::WriteLibrary(*library, &error)) << error;
}

// Converts to UTF-8 so gtest prints readable titles in failure messages.
std::string Utf8(const Velora::string& text) { return ce::Utf16ToUtf8(text.view()); }

// Text conditions are added in the order given, the order the views read them in.
MusicWhereConditions Texts(std::initializer_list<const char16_t*> texts) {
  MusicWhereConditions conditions;
  for (const char16_t* text : texts) conditions.AddCondition(text);
  return conditions;
}

class MusicDatabaseTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // Each test starts from kLibrary. Tests that need other songs call WriteLibrary again.
    WriteLibrary(kLibrary);
    ASSERT_TRUE(tables_.init());
    // The storage-name callback is called here on the test's thread instead of waiting for a
    // dispatcher to run it.
    tables_.storageNames().CallBack_ModifyStorageNames(nullptr, 0);
  }

  // Draws the scripted numbers in turn, then 0.
  uint32_t Draw() {
    // Once the script runs out, every draw gives 0.
    if (draws_.empty()) return 0;
    const uint32_t value = draws_.front();
    draws_.pop_front();
    return value;
  }

  std::vector<std::string> Titles(MusicDatabase& database) {
    std::vector<std::string> titles;
    // Lists the current selection's titles through SongAt, one per index below GetListCount.
    for (uint32_t i = 0; i < database.GetListCount(); ++i) titles.push_back(Utf8(database.SongAt(i)->Title));
    return titles;
  }

  // The now-playing table's rows as "index path shuffle title album".
  std::vector<std::string> NowPlayingRows() {
    melvane::QueryResult result;
    result.viewId = melvane::TID_NOWPLAYING;
    // The same mask is passed to RecordLine below, so each line prints exactly the columns this
    // query asks for.
    result.fieldMask = 0x3E;
    // query returns 0 on success.
    EXPECT_EQ(tables_.query(result), 0u);
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < result.recordCount; ++i) {
      rows.push_back(ce::Utf16ToUtf8(melvane::RecordLine(melvane::NowPlayingLayout(), 0x3E, result.records[i])));
    }
    return rows;
  }

  // The shuffle column of the now-playing table as it is stored.
  std::vector<int32_t> StoredShuffleOrder() {
    melvane::QueryResult result;
    result.viewId = melvane::TID_NOWPLAYING;
    // With one column asked for, RecordInteger reads the shuffle value as field 0 of each record.
    result.fieldMask = melvane::FID_NOWPLAYING_SHUFFLE_INDEX;
    EXPECT_EQ(tables_.query(result), 0u);
    std::vector<int32_t> order;
    for (uint32_t i = 0; i < result.recordCount; ++i) order.push_back(melvane::RecordInteger(result.records[i], 0));
    return order;
  }

  melvane::Database tables_;
  std::deque<uint32_t> draws_;
  // Declared after tables_ and draws_, so both exist before database_ is built from them. The
  // lambda feeds the shuffle from the scripted draws.
  MusicDatabase database_{tables_, [this] { return Draw(); }};
};

struct ConditionCase {
  const char* name;
  int32_t view;
  std::vector<const char16_t*> conditions;
  bool throws;
  // throws says whether Select must throw for this view and this number of conditions.
  std::vector<std::string> titles;  // of Select and of GetList when it does not throw
};

class ConditionCountTest : public MusicDatabaseTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionCountTest, SelectThrowsAndGetListIsEmptyForAWrongCount) {
  const ConditionCase& c = GetParam();
  MusicWhereConditions conditions;
  for (const char16_t* text : c.conditions) conditions.AddCondition(text);
  // GetList runs before Select, so its result cannot come from a list Select made.
  const auto list = database_.GetList(c.view, conditions);
  std::vector<std::string> listed;
  for (uint32_t i = 0; i < list->GetCount(); ++i) listed.push_back(Utf8(list->GetItem(i)->Title));
  if (c.throws) {
    try {
      database_.Select(c.view, conditions);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "parameter error.");
    }
    // For the same wrong count, GetList gives an empty list where Select throws.
    EXPECT_TRUE(listed.empty());
  } else {
    ASSERT_TRUE(database_.Select(c.view, conditions));
    EXPECT_EQ(Titles(database_), c.titles);
    EXPECT_EQ(listed, c.titles);
  }
}

// The songs-of-artist view takes exactly one condition, the artist-and-album view exactly two, and
// the playlist info view refuses none. Each wrong count throws "parameter error.".
INSTANTIATE_TEST_SUITE_P(
    Views, ConditionCountTest,
    ::testing::Values(
        ConditionCase{"ArtistWithOne", melvane::VID_SONGS_OF_ARTIST, {u"ArtistA"}, false, {"Alpha", "Beta"}},
        ConditionCase{"ArtistWithTwo", melvane::VID_SONGS_OF_ARTIST, {u"ArtistA", u"AlbumA"}, true, {}},
        ConditionCase{"ArtistWithNone", melvane::VID_SONGS_OF_ARTIST, {}, true, {}},
        ConditionCase{
            "ArtistAlbumWithTwo", melvane::VID_SONGS_OF_ARTIST_ALBUM, {u"ArtistB", u"AlbumC"}, false, {"Delta"}},
        ConditionCase{"ArtistAlbumWithOne", melvane::VID_SONGS_OF_ARTIST_ALBUM, {u"ArtistB"}, true, {}},
        ConditionCase{"PlaylistInfoWithNone", melvane::VID_SONGS_INFO_OF_PLAYLIST, {}, true, {}},
        // The type view is always asked for type 49, which no song here has.
        ConditionCase{"TypeNeedsNone", melvane::VID_SONGS_OF_TYPE, {}, false, {}}),
    [](const auto& info) { return info.param.name; });

// With an integer where the artist text is read, Select returns false and GetList is empty. The
// list from the earlier Select is kept.
TEST_F(MusicDatabaseTest, AnIntegerWhereATextIsReadFailsTheQuery) {
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"ArtistA"})));
  MusicWhereConditions integer;
  integer.AddIntCondition(1);
  EXPECT_FALSE(database_.Select(melvane::VID_SONGS_OF_ARTIST, integer));
  EXPECT_EQ(database_.GetList(melvane::VID_SONGS_OF_ARTIST, integer)->GetCount(), 0u);
  EXPECT_EQ(Titles(database_), (std::vector<std::string>{"Alpha", "Beta"}));
}

// Select on a group view returns false and leaves ArtistB's songs as the current list.
TEST_F(MusicDatabaseTest, AGroupViewRefusesTheSongFieldsAndKeepsTheList) {
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"ArtistB"})));
  EXPECT_FALSE(database_.Select(melvane::VID_ARTISTS, MusicWhereConditions()));
  EXPECT_EQ(Titles(database_), (std::vector<std::string>{"Gamma", "Delta"}));
}

// Each MusicInfo field matches the column that kLibrary's b2 line gives it, including the art
// path.
TEST_F(MusicDatabaseTest, SongFieldsComeFromTheirColumns) {
  ASSERT_TRUE(database_.Select(melvane::VID_SONG_OF_FILEPATH, Texts({u"\\m\\b2.mp3"})));
  const auto song = database_.SongAt(0);
  ASSERT_TRUE(song);
  EXPECT_EQ(Utf8(song->ArtPath), "\\art\\c.jpg");
  EXPECT_EQ(Utf8(song->Artist), "ArtistB");
  EXPECT_EQ(Utf8(song->Album), "AlbumC");
  EXPECT_EQ(Utf8(song->Genre), "Jazz");
  EXPECT_EQ(Utf8(song->Composer), "Comp2");
  EXPECT_EQ(Utf8(song->FilePath), "\\m\\b2.mp3");
  // Only one song matched, so index 1 and index -1 both give null.
  EXPECT_FALSE(database_.SongAt(1));
  EXPECT_FALSE(database_.SongAt(-1));
}

// Reads the titles of the group list made by the last SelectGroup.
std::vector<std::string> GroupTitles(MusicDatabase& database) {
  std::vector<std::string> titles;
  const auto list = database.GetCurGroupList();
  for (uint32_t i = 0; i < list->GetCount(); ++i) titles.push_back(Utf8(list->GetItem(i)->Title));
  return titles;
}

// "unknown ARTIST" matches the placeholder despite its case. It is listed once, last, and under
// the placeholder's spelling.
TEST_F(MusicDatabaseTest, ThePlaceholderInAnotherCaseEndsTheGroupOnce) {
  database_.SetPlaceholders(u"Unknown Artist", u"", u"", u"");
  ASSERT_TRUE(database_.SelectGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, MusicWhereConditions()));
  EXPECT_EQ(GroupTitles(database_), (std::vector<std::string>{"ArtistA", "ArtistB", "Unknown Artist"}));
}

// The 300-unit placeholder is cut to 259 units. The artist of 259 'n's then matches it whatever
// the case, so it is listed last under the placeholder's 259 'N's.
TEST_F(MusicDatabaseTest, APlaceholderKeepsItsFirst259Units) {
  const std::u16string longName(300, u'N');
  WriteLibrary("song\tdevice\t1\t\\m\\x.mp3\tX\t" + std::string(259, 'n') + "\tA\tG\tC\n" +
               "song\tdevice\t1\t\\m\\y.mp3\tY\tOther\tA\tG\tC\n");
  database_.SetPlaceholders(longName.c_str(), u"", u"", u"");
  ASSERT_TRUE(database_.SelectGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, MusicWhereConditions()));
  EXPECT_EQ(GroupTitles(database_), (std::vector<std::string>{"Other", std::string(259, 'N')}));
}

TEST_F(MusicDatabaseTest, SelectGroupOfAnArtistsAlbumsNeedsOneCondition) {
  // With no artist condition the albums-of-artist group throws. With ArtistB it lists AlbumB and
  // AlbumC.
  EXPECT_THROW(database_.SelectGroup(melvane::VID_ALBUMS_OF_ARTIST, melvane::FID_SONG_ALBUM, MusicWhereConditions()),
               std::runtime_error);
  ASSERT_TRUE(database_.SelectGroup(melvane::VID_ALBUMS_OF_ARTIST, melvane::FID_SONG_ALBUM, Texts({u"ArtistB"})));
  EXPECT_EQ(GroupTitles(database_), (std::vector<std::string>{"AlbumB", "AlbumC"}));
}

// The rows print title before album, yet they hold AlbumB before Gamma. The reader still gets each
// song's title and album back in place.
TEST_F(MusicDatabaseTest, ThePlayingListRoundTripsWithTitleAndAlbumSwappedInTheTable) {
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"ArtistB"})));
  ASSERT_TRUE(database_.SetPlayingList());
  EXPECT_EQ(NowPlayingRows(),
            (std::vector<std::string>{"0\t\\m\\b1.mp3\t0\tAlbumB\tGamma", "1\t\\m\\b2.mp3\t1\tAlbumC\tDelta"}));

  // A second MusicDatabase over the same tables reads only what SetPlayingList stored.
  MusicDatabase reader(tables_, [] { return 0u; });
  ASSERT_TRUE(reader.SelectPlayingList());
  EXPECT_EQ(reader.GetNowPlayingCount(), 2u);
  ASSERT_EQ(reader.GetListCount(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    const MusicInfo& written = *database_.SongAt(i);
    const MusicInfo& read = *reader.SongAt(i);
    EXPECT_EQ(read.Title, written.Title);
    EXPECT_EQ(read.Album, written.Album);
    EXPECT_EQ(read.Artist, written.Artist);
    EXPECT_EQ(read.ArtPath, written.ArtPath);
    EXPECT_EQ(read.FilePath, written.FilePath);
    // The table keeps no genre or composer, so these and State come back empty or zero.
    EXPECT_EQ(read.Genre.length(), 0);
    EXPECT_EQ(read.Composer.length(), 0);
    EXPECT_EQ(read.State, 0u);
  }
  EXPECT_EQ(reader.ShuffleOrder(), (std::vector<int32_t>{0, 1}));
}

// An empty selection makes SetPlayingList return false. The two rows written before stay in the
// table.
TEST_F(MusicDatabaseTest, AnEmptyListWritesNoPlayingList) {
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"ArtistB"})));
  ASSERT_TRUE(database_.SetPlayingList());
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"Nobody"})));
  EXPECT_FALSE(database_.SetPlayingList());
  EXPECT_EQ(NowPlayingRows().size(), 2u);
}

// Writes now-playing rows whose shuffle column holds `order`.
void WriteNowPlaying(melvane::Database& tables, const std::vector<int32_t>& order,
                     const std::vector<std::u16string>& arts) {
  std::vector<std::u16string> paths;
  // Paths are \m\a, \m\b and so on, one letter per row.
  for (size_t i = 0; i < order.size(); ++i) paths.push_back(u"\\m\\" + std::u16string(1, char16_t(u'a' + i)));
  // Each row goes into the stream as its index, the path's pointer, its shuffle value, and then
  // four more text pointers, the last one being the row's art path.
  std::vector<uint8_t> stream;
  const auto append = [&stream](const void* value, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(value);
    stream.insert(stream.end(), bytes, bytes + size);
  };
  static const char16_t kEmpty[] = u"";
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    // The stream holds these pointers, not the characters, so paths and arts stay alive at least
    // until replaceTable has run.
    const char16_t* texts[] = {paths[i].c_str(), kEmpty, kEmpty, kEmpty, arts.empty() ? kEmpty : arts[i].c_str()};
    append(&index, 4);
    append(&texts[0], sizeof texts[0]);
    append(&order[i], 4);
    for (size_t t = 1; t < 5; ++t) append(&texts[t], sizeof texts[t]);
  }
  melvane::InsertRequest request{melvane::TID_NOWPLAYING, 0xFE, static_cast<uint32_t>(order.size()), stream.data()};
  // replaceTable returns 0 on success. The rows given here take the place of the table's rows.
  ASSERT_EQ(tables.replaceTable(request), 0u);
}

struct ReadOrderCase {
  const char* name;
  std::vector<int32_t> stored;
  std::vector<int32_t> read;
};

class ReadOrderTest : public MusicDatabaseTest, public ::testing::WithParamInterface<ReadOrderCase> {};

// A stored column that repeats an index, goes past the last song or is negative is read back as 0,
// 1, 2 in place of what was stored.
TEST_P(ReadOrderTest, AnOrderThatIsNoPermutationReadsAsTheIdentity) {
  WriteNowPlaying(tables_, GetParam().stored, {});
  ASSERT_TRUE(database_.SelectPlayingList());
  EXPECT_EQ(database_.ShuffleOrder(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Orders, ReadOrderTest,
                         ::testing::Values(ReadOrderCase{"Permutation", {2, 0, 1}, {2, 0, 1}},
                                           ReadOrderCase{"Repeated", {0, 0, 1}, {0, 1, 2}},
                                           ReadOrderCase{"TooLarge", {0, 1, 3}, {0, 1, 2}},
                                           ReadOrderCase{"Negative", {-1, 0, 1}, {0, 1, 2}}),
                         [](const auto& info) { return info.param.name; });

struct ShuffleCase {
  const char* name;
  size_t songs;
  int32_t position;
  std::vector<uint32_t> draws;
  bool result;
  std::vector<int32_t> order;
  bool rewritten;  // the now-playing table holds the new order, else the rows as written
};

class ShuffleTest : public MusicDatabaseTest, public ::testing::WithParamInterface<ShuffleCase> {};

TEST_P(ShuffleTest, ShufflesFromTheSourceAndPlaysThePositionFirst) {
  const ShuffleCase& c = GetParam();
  // An all-zero column is no permutation for two or more songs, so it reads as the identity. That
  // gives each case a known start, and it is what the table still holds when the shuffle does not
  // rewrite it.
  WriteNowPlaying(tables_, std::vector<int32_t>(c.songs, 0), {});
  ASSERT_TRUE(database_.SelectPlayingList());
  draws_.assign(c.draws.begin(), c.draws.end());
  EXPECT_EQ(database_.ShuffleNowPlayingList(c.position), c.result);
  EXPECT_EQ(database_.ShuffleOrder(), c.order);
  EXPECT_EQ(StoredShuffleOrder(), c.rewritten ? c.order : std::vector<int32_t>(c.songs, 0));
}

// The empty list fails. One and two songs succeed with the identity and leave the table as
// written. In LargeDraws, 6, 13, 10 and 9 become 1, 3, 0 and 4: the swaps give 4 3 2 1 0, and
// position 0 takes rank 0 from position 4, which gets rank 4. A position past the end or negative
// fails and keeps the identity.
INSTANTIATE_TEST_SUITE_P(
    Lists, ShuffleTest,
    ::testing::Values(ShuffleCase{"Empty", 0, 0, {}, false, {}, false},
                      ShuffleCase{"OneSong", 1, 0, {}, true, {0}, false},
                      ShuffleCase{"TwoSongs", 2, 1, {1, 0}, true, {0, 1}, false},
                      // (1, 3) swaps, (2, 2) is drawn again without counting, (0, 4)
                      // swaps: 4 3 2 1 0; then position 2 takes rank 0.
                      ShuffleCase{"FiveSongs", 5, 2, {1, 3, 2, 2, 0, 4}, true, {4, 3, 0, 1, 2}, true},
                      // The source's numbers are taken modulo the list's size.
                      ShuffleCase{"LargeDraws", 5, 0, {6, 13, 10, 9}, true, {0, 3, 2, 1, 4}, true},
                      ShuffleCase{"PositionPastTheEnd", 5, 5, {1, 3, 0, 4}, false, {0, 1, 2, 3, 4}, false},
                      ShuffleCase{"NegativePosition", 5, -1, {1, 3, 0, 4}, false, {0, 1, 2, 3, 4}, false}),
    [](const auto& info) { return info.param.name; });

// Each line is "level fold type title", with fold and type printed as their numbers.
std::vector<std::string> TreeLines(MusicDatabase& database) {
  std::vector<std::string> lines;
  const auto list = database.GetCurTreeGroupList();
  for (uint32_t i = 0; i < list->GetCount(); ++i) {
    const MusicTreeInfo& node = *list->GetItem(i);
    lines.push_back(std::to_string(node.Level) + " " + std::to_string(node.Fold) + " " + std::to_string(node.Type) +
                    " " + Utf8(node.Title));
  }
  return lines;
}

// The integer condition VID_GENRES names the tree's kind. A null node asks for the top level,
// where both genres are listed with fold 1.
TEST_F(MusicDatabaseTest, AGenreExpandsToAllSongsAlbumsAndItsArtistsAndCollapsesAgain) {
  database_.SetPlaceholders(u"Unknown Artist", u"", u"", u"");
  MusicWhereConditions genres;
  genres.AddIntCondition(melvane::VID_GENRES);
  ASSERT_TRUE(database_.SelectTreeGroup(melvane::VID_GENRES, melvane::FID_SONG_GENRE, genres, nullptr));
  EXPECT_EQ(TreeLines(database_), (std::vector<std::string>{"0 1 0 Jazz", "0 1 0 Rock"}));

  const auto top = database_.GetCurTreeGroupList();
  // Genres are listed Jazz before Rock, so Rock is item 1.
  MusicTreeInfo* rock = top->GetItem(1);
  // Passing Rock expands it: its fold turns to 2, and AllSongs, the foldable Albums node and
  // Rock's artists go under it at level 1.
  ASSERT_TRUE(database_.SelectTreeGroup(melvane::VID_GENRES, melvane::FID_SONG_GENRE, genres, rock));
  EXPECT_EQ(TreeLines(database_),
            (std::vector<std::string>{"0 1 0 Jazz",
                                      "0 2 0 Rock",
                                      "1 0 1 AllSongs",
                                      "1 1 3 Albums",
                                      "1 0 2 ArtistA",
                                      "1 0 2 ArtistB",
                                      "1 0 2 Unknown Artist"}));
  // The same call on the expanded node collapses it and drops its children.
  ASSERT_TRUE(database_.SelectTreeGroup(melvane::VID_GENRES, melvane::FID_SONG_GENRE, genres, rock));
  EXPECT_EQ(TreeLines(database_), (std::vector<std::string>{"0 1 0 Jazz", "0 1 0 Rock"}));
  EXPECT_TRUE(rock->m_Children.empty());
}

TEST_F(MusicDatabaseTest, AnArtistsChildrenAreItsAlbumsUnderIt) {
  MusicWhereConditions artists;
  artists.AddIntCondition(melvane::VID_ARTISTS);
  // No placeholder is set here, so "unknown ARTIST" is listed under its stored name.
  ASSERT_TRUE(database_.SelectTreeGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, artists, nullptr));
  MusicTreeInfo* artistB = database_.GetCurTreeGroupList()->GetItem(1);
  ASSERT_TRUE(database_.SelectTreeGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, artists, artistB));
  EXPECT_EQ(
      TreeLines(database_),
      (std::vector<std::string>{
          "0 1 0 ArtistA", "0 2 0 ArtistB", "1 0 1 AllSongs", "1 0 3 AlbumB", "1 0 3 AlbumC", "0 1 0 unknown ARTIST"}));
  // Item 3 is AlbumB, the first album under ArtistB, and its parent is the node that was expanded.
  EXPECT_EQ(database_.GetCurTreeGroupList()->GetItem(3)->GetParent().get(), artistB);
}

// The child does not keep its parent alive: once the last shared_ptr to the parent is reset,
// GetParent gives null.
TEST(MusicTreeInfoTest, ANodeOutlivingItsParentAnswersNoParent) {
  auto parent = std::make_shared<MusicTreeInfo>(FOLD_EXPANDED, 0, Velora::database::TYPE_NONE, u"P", nullptr);
  auto child = std::make_shared<MusicTreeInfo>(FOLD_NONE, 1, Velora::database::TYPE_ALBUM, u"C", parent);
  EXPECT_EQ(child->GetParent(), parent);
  parent.reset();
  EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(MusicDatabaseTest, ATreeWithoutItsKindConditionIsRefused) {
  // The tree's kind must come as an integer condition. Neither no condition nor the text "6" is
  // taken.
  EXPECT_FALSE(
      database_.SelectTreeGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, MusicWhereConditions(), nullptr));
  EXPECT_FALSE(database_.SelectTreeGroup(melvane::VID_ARTISTS, melvane::FID_SONG_ARTIST, Texts({u"6"}), nullptr));
}

TEST_F(MusicDatabaseTest, TheCurrentListStopsAt450WithOneLine) {
  std::string library;
  // 500 songs that share artist A, each with its own path.
  for (int i = 0; i < 500; ++i) {
    library += "song\tdevice\t" + std::to_string(i) + "\t\\m\\" + std::to_string(i) + ".mp3\tT\tA\tB\tG\tC\n";
  }
  WriteLibrary(library);
  ASSERT_TRUE(database_.Select(melvane::VID_SONGS_OF_ARTIST, Texts({u"A"})));
  ASSERT_EQ(database_.GetListCount(), 500u);
  // The capture starts only after Select, so it holds just what GetCurMusicList writes.
  ce::DebugOutputCapture capture(true);
  EXPECT_EQ(database_.GetCurMusicList()->GetCount(), 450u);
  EXPECT_EQ(ce::Utf16ToUtf8(capture.Text()), "MusicDatabase::GetCurMusicList() >= 450\r\n");
}

class AlbumArtTest : public MusicDatabaseTest {
 protected:
  // Ten songs: ranks 0 to 4 share one picture, 5 to 9 another; position 7
  // plays at rank 2 once shuffled.
  void SetUp() override {
    MusicDatabaseTest::SetUp();
    // By position, songs 0 to 4 carry one.jpg and songs 5 to 9 carry two.jpg.
    std::vector<std::u16string> arts(5, u"\\art\\one.jpg");
    arts.resize(10, u"\\art\\two.jpg");
    // Positions 2 and 7 hold ranks 7 and 2, and every other position holds its own rank.
    WriteNowPlaying(tables_, {0, 1, 7, 3, 4, 5, 6, 2, 8, 9}, arts);
    ASSERT_TRUE(database_.SelectPlayingList());
  }
};

TEST_F(AlbumArtTest, RunsAreTheConsecutiveRanksSharingAPicture) {
  // Each run shows once in the art list, under its shared picture.
  const auto firsts = database_.GetCurAlbumArtList();
  ASSERT_EQ(firsts->GetCount(), 2u);
  EXPECT_EQ(Utf8(firsts->GetItem(1)->ArtPath), "\\art\\two.jpg");
  EXPECT_EQ(database_.AlbumArtRuns(), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {5, 9}}));
  struct Case {
    int32_t position;
    bool shuffled;
    int32_t run;
  };
  // Unshuffled, the number is a position, so 7 lies in run 1 and 12 and -1 lie in no run.
  // Shuffled, it is a rank: rank 7 is position 2, in run 0; rank 2 is position 7, in run 1; rank 0
  // is position 0, in run 0.
  for (const Case c : {Case{7, false, 1},
                       Case{12, false, -1},
                       Case{-1, false, -1},
                       Case{7, true, 0},
                       Case{2, true, 1},
                       Case{0, true, 0}}) {
    database_.SetShuffled(c.shuffled);
    EXPECT_EQ(database_.GetAlbumArtIndex(c.position), c.run) << c.position << " shuffled " << c.shuffled;
  }
}

TEST_F(AlbumArtTest, NoFileOfTheRunExists) {
  // The art list is built first, so the runs that CheckGroupMusics reads are in place.
  database_.GetCurAlbumArtList();
  EXPECT_FALSE(database_.CheckGroupMusics(0));
  // 2 and -1 are outside the two runs and also give false.
  EXPECT_FALSE(database_.CheckGroupMusics(2));
  EXPECT_FALSE(database_.CheckGroupMusics(-1));
}

struct PlaylistCase {
  const char* name;
  const char16_t* uid;
  bool found;
  // playlist is the expected "name path wmp-or-own uid" text the test builds from the result.
  const char* playlist;  // name, path, IsWmp, uid
};

class PlaylistTest : public MusicDatabaseTest, public ::testing::WithParamInterface<PlaylistCase> {};

TEST_P(PlaylistTest, TheNumberAfterTheFirstTwoCharactersFindsThePlaylist) {
  PlaylistInfo playlist;
  EXPECT_EQ(database_.GetPlaylistInfo(GetParam().uid, &playlist), GetParam().found);
  EXPECT_EQ(Utf8(playlist.Name) + " " + Utf8(playlist.PLPath) + " " + (playlist.IsWmp ? "wmp" : "own") + " " +
                Utf8(playlist.UID),
            GetParam().playlist);
}

// "ID12" finds playlist 12. For "12", nothing follows the first two characters and playlist 0 is
// found, whose UID reads back as "ID0". A missing number returns false and leaves every field
// empty.
INSTANTIATE_TEST_SUITE_P(Uids, PlaylistTest,
                         ::testing::Values(PlaylistCase{"Twelve", u"ID12", true, "Twelve \\p\\twelve.m3u own ID12"},
                                           PlaylistCase{"TwoDigitsAlone", u"12", true, "Zero \\p\\zero.m3u wmp ID0"},
                                           PlaylistCase{"Missing", u"ID5", false, "  own "}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MusicDatabaseTest, AllPlaylistsAreListed) {
  const auto playlists = database_.GetAllPlaylists();
  ASSERT_EQ(playlists->GetCount(), 2u);
  // The list shows Twelve before Zero.
  EXPECT_EQ(Utf8(playlists->GetItem(0)->Name) + Utf8(playlists->GetItem(1)->Name), "TwelveZero");
  // With no PlaylistInfo to fill, the call returns false even for the existing ID0.
  EXPECT_FALSE(database_.GetPlaylistInfo(u"ID0", nullptr));
}

}  // namespace
