// velora-device music library, view and nowplaying, each command its own
// process on one device root: a library one process loads is what another
// reads, a load that fails changes nothing, and storage names are data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/media/library/music_tables_database.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

namespace melvane = Velora::Services::Melvane;

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Three song lines, tab separated. Tracks are listed 2, 1, 3 and one song is on storage `SD`, so a
// correct view has to both sort and merge across storages.
constexpr char kFirst[] =
    "song\tdevice\t2\t\\d\\b.mp3\tBeta\tAnn\tOne\tPop\tX\n"
    "song\tdevice\t1\t\\d\\a.mp3\tAlpha\tAnn\tOne\tPop\tX\n"
    "song\tSD\t3\t\\s\\c.mp3\tGamma\tAnn\tOne\tPop\tX\n";

class MusicLibraryCommandTest : public velora::testing::DeviceTest {
 protected:
  // Puts `music` in front as well, so callers pass only the subcommand words.
  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string(), "music"});
    return RunProgram(words);
  }
  ProcessResult Load(const std::string& description) {
    const auto file = device_.path() / "library.txt";
    // Written in binary mode so the tab and newline bytes reach the tool unchanged. Each load
    // overwrites the same file.
    std::ofstream(file, std::ios::binary) << description;
    return Run({"library", "load", file.string()});
  }
  // Ann's songs of album One, in track order, from every storage.
  std::string AnnsAlbum() {
    // The expected outputs show that this view prints album, title and track for songs matching
    // both values, in track order.
    const ProcessResult view = Run({"view", "20", "--mask", "20C", "--value", "Ann", "--value", "One"});
    EXPECT_EQ(view.exitCode, 0) << view.err;
    return view.out;
  }
};

TEST_F(MusicLibraryCommandTest, ALibraryOneProcessLoadsIsWhatAnotherReads) {
  const ProcessResult load = Load(kFirst);
  ASSERT_EQ(load.exitCode, 0) << load.err;
  // Alpha, Beta and Gamma come out by track, even though Gamma is on another storage and Beta was
  // listed first.
  EXPECT_EQ(AnnsAlbum(), "One\tAlpha\t1\nOne\tBeta\t2\nOne\tGamma\t3\n");
}

TEST_F(MusicLibraryCommandTest, AFailedLoadLeavesTheLibraryAsItWas) {
  ASSERT_EQ(Load(kFirst).exitCode, 0);
  // `message` is a substring looked for in stderr, not the whole error text.
  struct Refused {
    const char* description;
    const char* message;
  };
  const Refused refused[] = {
      {"song\tdevice\t1\t\\d\\n.mp3\tNew\tAnn\tOne\tPop\tX\n"
       "song\tdevice\t2\t\\d\\n.mp3\tSame path\tAnn\tOne\tPop\tX\n",
       "line 2: the storage holds this path already"},
      {"song\tdevice\t1\t\\d\\n.mp3\tNew\tAnn\tOne\tPop\tX\nsong\tdevice\tfirst\t\\d\\m.mp3\tM\tAnn\tOne\tPop\tX\n",
       "line 2: the track is not a number"},
      {"playlist\t1\t2\tMix\n", "line 1: not a song, playlist or entry line"},
      {"song\tO'Brien\"; x\t1\t\\o\\a.mp3\tA\tAnn\tOne\tPop\tX\n", "line 1: a storage name cannot hold \";\""},
  };
  for (const Refused& load : refused) {
    const ProcessResult result = Load(load.description);
    EXPECT_EQ(result.exitCode, 1) << load.description;
    EXPECT_NE(result.err.find(load.message), std::string::npos) << result.err;
    // A load that took effect would replace the library, as the second load in
    // `ACardNamedWithQuotesListsItsSongs` shows, so an unchanged album means even the valid first
    // lines were discarded.
    EXPECT_EQ(AnnsAlbum(), "One\tAlpha\t1\nOne\tBeta\t2\nOne\tGamma\t3\n") << load.description;
  }
}

TEST_F(MusicLibraryCommandTest, ACardNamedWithQuotesListsItsSongs) {
  // Quotes, an apostrophe and `--` in a storage name are accepted; only `;` was refused above.
  ASSERT_EQ(Load("song\tO'Brien\" x --\t1\t\\o\\a.mp3\tQuoted\tAnn\tOne\tPop\tX\n"
                 "song\tdevice\t2\t\\d\\b.mp3\tPlain\tAnn\tOne\tPop\tX\n")
                .exitCode,
            0);
  EXPECT_EQ(AnnsAlbum(), "One\tQuoted\t1\nOne\tPlain\t2\n");
  // A second load without the card empties its table too.
  ASSERT_EQ(Load("song\tdevice\t2\t\\d\\b.mp3\tPlain\tAnn\tOne\tPop\tX\n").exitCode, 0);
  EXPECT_EQ(AnnsAlbum(), "One\tPlain\t2\n");
}

TEST_F(MusicLibraryCommandTest, AQueryThatAnswersACodeFailsWithIt) {
  ASSERT_EQ(Load(kFirst).exitCode, 0);
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  // Each view fails with exit 1, prints `result` and the code on stderr, and prints nothing on
  // stdout.
  const Case cases[] = {{{"view", "6", "--mask", "8"}, "result 5\n"},
                        {{"view", "10", "--mask", "808"}, "result 3\n"},
                        {{"view", "29"}, "result 2\n"}};
  for (const Case& c : cases) {
    const ProcessResult view = Run(c.words);
    EXPECT_EQ(view.exitCode, 1) << c.words[1];
    EXPECT_EQ(view.err, c.err);
    EXPECT_EQ(view.out, "");
  }
  // A view id that is not a number, and `--mask` with no value, are usage errors.
  EXPECT_EQ(Run({"view", "x"}).exitCode, 2);
  EXPECT_EQ(Run({"view", "6", "--mask"}).exitCode, 2);
}

TEST_F(MusicLibraryCommandTest, NowPlayingListsWhatTheShellWrote) {
  // Writes through the database in this test's process; the `nowplaying` command then reads it
  // from a separate process.
  melvane::Database database;
  ASSERT_TRUE(database.init());
  struct Row {
    int32_t index;
    const char16_t* path;
    int32_t shuffle;
    const char16_t* title;
    const char16_t* album;
    const char16_t* artist;
  };
  const Row rows[] = {{1, u"\\d\\b.mp3", 0, u"Beta", u"One", u"Ann"}, {0, u"\\d\\a.mp3", 1, u"Alpha", u"", u"Ann"}};
  // Packs each row as a 4-byte index followed by the pointer values of its strings, not their
  // characters, so the insert reads the literals through those pointers in this process.
  std::vector<uint8_t> stream;
  for (const Row& row : rows) {
    const auto append = [&stream](const void* value, size_t size) {
      stream.insert(stream.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    };
    append(&row.index, 4);
    append(&row.path, sizeof row.path);
    append(&row.shuffle, 4);
    append(&row.title, sizeof row.title);
    append(&row.album, sizeof row.album);
    append(&row.artist, sizeof row.artist);
  }
  // Asks for the two packed rows to be inserted into the now-playing table.
  melvane::InsertRequest request{melvane::TID_NOWPLAYING, 0x7E, 2, stream.data()};
  ASSERT_EQ(database.insert(request), 0u);
  const ProcessResult nowPlaying = Run({"nowplaying"});
  ASSERT_EQ(nowPlaying.exitCode, 0) << nowPlaying.err;
  // Rows come out by index, so the one inserted second is listed first. The empty album leaves two
  // adjacent tabs.
  EXPECT_EQ(nowPlaying.out, "0\t\\d\\a.mp3\t1\tAlpha\t\tAnn\n1\t\\d\\b.mp3\t0\tBeta\tOne\tAnn\n");
}

TEST_F(MusicLibraryCommandTest, InitLoadsTheSampleLibrary) {
  const auto seeded = device_.path() / "seeded";
  ASSERT_EQ(RunProgram({ProgramPath("velora-device"), "--device", seeded.string(), "init"}).exitCode, 0);
  // Keeps only stdout; a failed view shows up as a mismatch in the output.
  const auto view = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", seeded.string(), "music", "view"});
    return RunProgram(words).out;
  };
  // Both "The Quiet Engines" and "the quiet engines" are listed, so names differing only in case
  // stay distinct.
  EXPECT_EQ(view({"6", "--mask", "10"}), "Ana Ruiz\nMarina Vale\nThe Quiet Engines\nthe quiet engines\n");
  EXPECT_EQ(view({"1", "--mask", "8"}),
            "Birdsong\nCoupling\nDusk\nLantern\nLast Stop\nLow Tide\nSignal Box\nSleeper\nStreetlamp\nUndertow\n"
            "Untitled Demo\nVoice Memo 3\n");
  // Paths come from both the storage card and My Documents.
  EXPECT_EQ(view({"28", "--mask", "A", "--value", "1"}),
            "\\Storage Card\\Music\\Blue Hour\\01 Dusk.mp3\tDusk\n"
            "\\My Documents\\My Music\\Harbour Lights\\02 Lantern.mp3\tLantern\n"
            "\\My Documents\\My Music\\Deleted Song.mp3\tDeleted Song\n");
}

}  // namespace
