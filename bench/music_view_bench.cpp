// The music library's songs of one artist's album (view 20) over 5,000 songs
// on two storages (50 artists of 10 albums of 10 songs), against a plain
// SQLite scan of the same rows in one table without an index. On top of the
// scan the view opens each storage's table by name, reads each record with a
// statement of its own and sorts the records it copied, but it seeks the
// equal records through the sort order's index instead of reading every row:
// at most 1.0 ×.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "platform/ce/sqlite_connection.h"
#include "services/media/library/library_writer.h"
#include "services/media/library/music_tables_database.h"

namespace {

namespace melvane = Velora::Services::Melvane;

constexpr int kArtists = 50;
constexpr int kAlbums = 10;
constexpr int kSongs = 10;
constexpr uint32_t kMask = melvane::FID_SONG_ALBUM | melvane::FID_SONG_TITLE | melvane::FID_SONG_TRACK_INDEX;

std::u16string Text(const char* prefix, int number) {
  const std::string text = prefix + std::to_string(number);
  return std::u16string(text.begin(), text.end());
}

// The library on the music volume and the same rows in a plain table.
class BenchLibrary {
 public:
  BenchLibrary() : plain_(root_.path() / "plain.db") {
    melvane::LibraryDescription library;
    library.cards = {u"SD"};
    plain_.Execute(
        "CREATE TABLE songs(storage TEXT, path TEXT, album TEXT, title TEXT, artist TEXT, genre TEXT,"
        " composer TEXT, type INTEGER, status INTEGER, track INTEGER, art TEXT)");
    plain_.Execute("BEGIN");
    ce::sqlite::Statement insert = plain_.Prepare("INSERT INTO songs VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, ?8, '')");
    for (int artist = 0; artist < kArtists; ++artist) {
      for (int album = 0; album < kAlbums; ++album) {
        for (int song = 0; song < kSongs; ++song) {
          const int number = (artist * kAlbums + album) * kSongs + song;
          melvane::LibrarySong entry;
          entry.storage = number % 2 == 0 ? u"device" : u"SD";
          entry.track = song + 1;
          entry.path = Text("\\Music\\", number) + u".mp3";
          entry.title = Text("Title ", number);
          entry.artist = Text("Artist ", artist);
          entry.album = Text("Album ", album);
          entry.genre = Text("Genre ", number % 7);
          entry.composer = Text("Composer ", number % 13);
          insert.Bind(1, entry.storage);
          insert.Bind(2, entry.path);
          insert.Bind(3, entry.album);
          insert.Bind(4, entry.title);
          insert.Bind(5, entry.artist);
          insert.Bind(6, entry.genre);
          insert.Bind(7, entry.composer);
          insert.Bind(8, int64_t{entry.track});
          insert.Step();
          insert.Reset();
          library.songs.push_back(std::move(entry));
        }
      }
    }
    plain_.Execute("COMMIT");
    std::string error;
    if (!melvane::WriteLibrary(library, &error)) throw std::runtime_error(error);
    database_.init();
    database_.storageNames().setNames(u"SD;");
  }

  melvane::Database& database() { return database_; }
  ce::sqlite::Connection& plain() { return plain_; }

 private:
  velora::bench::BenchDeviceRoot root_;
  ce::sqlite::Connection plain_;
  melvane::Database database_;
};

BenchLibrary& Library() {
  static BenchLibrary library;
  return library;
}

void ViewSongsOfArtistAlbum(benchmark::State& state) {
  melvane::QueryResult result;
  result.viewId = melvane::VID_SONGS_OF_ARTIST_ALBUM;
  result.fieldMask = kMask;
  result.values[0].setString(u"Artist 17");
  result.values[1].setString(u"Album 3");
  for (auto _ : state) {
    if (Library().database().query(result) != 0 || result.recordCount != kSongs) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(result.records);
  }
}

void PlainScanOfArtistAlbum(benchmark::State& state) {
  ce::sqlite::Statement select = Library().plain().Prepare(
      "SELECT album, title, track FROM songs WHERE artist = ?1 AND album = ?2 ORDER BY album, track");
  for (auto _ : state) {
    select.Bind(1, std::u16string_view(u"Artist 17"));
    select.Bind(2, std::u16string_view(u"Album 3"));
    int rows = 0;
    while (select.Step() == SQLITE_ROW) {
      benchmark::DoNotOptimize(select.ColumnText16(1));
      ++rows;
    }
    select.Reset();
    if (rows != kSongs) state.SkipWithError("wrong answer");
  }
}

BENCHMARK(ViewSongsOfArtistAlbum)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainScanOfArtistAlbum)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Written before the first measurement, so that none includes it.
  Library();
  return velora::bench::RunWithRatios(
      argc, argv, {{"View 20 / plain scan", "ViewSongsOfArtistAlbum", "PlainScanOfArtistAlbum", 1.0}});
}
