/*
 * Exercises the weather forecast cache against its real SQLite file on the test's device root.
 * Each test opens caches through the fixture, which gives them the test's now_ as the current time
 * and its ticks_ queue as the tick source. It then checks what Read, GetDownloadTime, Write and
 * Delete return, the log lines captured on the cache's channel, and the rows seen through a second
 * connection. Opening a new cache is how a test reaches start-up: damaged-file recovery and the
 * lock error are both logged by the time OpenCache returns. Two parameterized suites cover purge
 * ages and damaged files.
 */
#include "services/weather/forecast_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log/log_level.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "tests/services/weather/forecast_cache_fixture.h"
#include "tests/services/weather/forecast_summary.h"
#include "tests/support/foundation/database_error_thrown.h"
#include "tests/support/read_only_view.h"

namespace {

using velora::testing::DatabaseErrorThrownBy;
using velora::testing::ForecastCachePtr;
using velora::testing::ForecastCacheTest;
using velora::testing::ForecastInfoPtr;
using velora::testing::kDay;
using velora::testing::kMinute;
using velora::testing::LogLine;
using velora::testing::MakeForecast;
using velora::testing::Summary;
namespace Level = Velora::Log::Level;

// The trace line a Read logs when its city has no row; the two spaces inside it are part of the
// expected text.
constexpr char16_t kNotFound[] =
    u"Could not find forecast in database.  This is likely due to a clearcache or deletion of the entry from the "
    u"database";

// Builds an expected line on the same channel name OpenCache gives the cache, so one comparison
// checks level, channel and text together.
LogLine CacheLine(int32_t level, std::u16string text) { return {level, u"AccuWeatherForecastDatabase", text}; }

// Everything a forecast read back from the file has: its date texts are not kept.
std::string SummaryWithoutDates(ForecastInfoPtr info) {
  // Points read back from the file have empty dates, so blanking them here lets a freshly made
  // forecast's summary equal one read back.
  for (auto& point : info->forecast) point.date = Velora::string();
  return Summary(*info);
}

// Writer and reader are separate caches, so the read must come from the file. Seven points run the
// type through 1, 2, 3, 1, 2, 3, 1 and give points 2 and 5 the Tuesday label, so every kind of
// point is compared.
TEST_F(ForecastCacheTest, AForecastComesBackFromTheFileWithEveryValueButTheDates) {
  const ForecastInfoPtr written = MakeForecast(42, 7, now_);
  OpenCache()->Write(written);
  const ForecastInfoPtr read = OpenCache()->Read(CityWithId(42));
  ASSERT_TRUE(read);
  EXPECT_EQ(Summary(*read), SummaryWithoutDates(MakeForecast(42, 7, now_)));
  for (const auto& point : read->forecast) EXPECT_EQ(point.date.length(), 0);
  // The download time passed to MakeForecast comes back unchanged as lastUpdate's raw file time.
  EXPECT_EQ(read->lastUpdate.GetFileTimeInt64(), now_);
}

// The column keeps its declared type INTEGER, as files already written have
// it, so a description that reads as a number comes back as that number.
TEST_F(ForecastCacheTest, ACurrentDescriptionThatReadsAsANumberComesBackAsThatNumber) {
  // Each case pairs a stored description with the UTF-8 it reads back as: under INTEGER affinity
  // "007" is stored as the integer 7 and reads back as "7", while "12 C" and "Cloudy" are not
  // well-formed numbers and stay text, and the empty string stays empty.
  const struct {
    const char16_t* stored;
    const char* read;
  } cases[] = {{u"007", "7"}, {u"Cloudy", "Cloudy"}, {u"", ""}, {u"12 C", "12 C"}};
  // Each case gets a city of its own, so one case's write never meets another case's read.
  int64_t cityId = 1;
  for (const auto& c : cases) {
    const ForecastInfoPtr info = MakeForecast(cityId, 0, now_);
    info->currentConditions.conditionString = c.stored;
    OpenCache()->Write(info);
    // A new cache does the read, so the value has to pass through the file.
    EXPECT_EQ(velora::testing::Utf8(OpenCache()->Read(CityWithId(cityId))->currentConditions.conditionString), c.read);
    ++cityId;
  }
}

// startedAfter is the file-time span between storing a forecast and the next cache's start; kept
// says whether that cache still finds it.
struct PurgeCase {
  const char* what;
  int64_t startedAfter;
  bool kept;
};

class ForecastPurgeTest : public ForecastCacheTest, public ::testing::WithParamInterface<PurgeCase> {};

// Stores at now_, moves the clock, then opens the cache the expectations run against. A purged
// forecast must be missing from Read, report a download time of 0 and leave none of its three
// point rows.
TEST_P(ForecastPurgeTest, ForecastsFiveDaysOldGoAtStart) {
  const int64_t stored = now_;
  OpenCache()->Write(MakeForecast(7, 3, stored));
  now_ = stored + GetParam().startedAfter;
  const ForecastCachePtr cache = OpenCache();
  EXPECT_EQ(static_cast<bool>(cache->Read(CityWithId(7))), GetParam().kept);
  EXPECT_EQ(cache->GetDownloadTime(CityWithId(7)), GetParam().kept ? stored : 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM forecastPoints WHERE cityId = ?;", 7), GetParam().kept ? 3 : 0);
}

// The boundary pair shows that a forecast goes once its age reaches exactly five days: stored at
// noon, it is kept at 11:59 five days later and purged at 12:00. The last argument names each
// instantiation after its what field.
INSTANTIATE_TEST_SUITE_P(Cases, ForecastPurgeTest,
                         ::testing::Values(PurgeCase{"TheSameDay", 3 * 60 * kMinute, true},
                                           PurgeCase{"FiveDaysLaterAt1159", 5 * kDay - kMinute, true},
                                           PurgeCase{"FiveDaysLaterAt1200", 5 * kDay, false},
                                           PurgeCase{"AWeekLater", 7 * kDay, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// City 5 is written with seven points and then five. Five point rows and one forecast row prove
// the old seven were removed rather than added to, and city 6's two rows, written in between, show
// the replacement touches only its own city.
TEST_F(ForecastCacheTest, ANewForecastReplacesEveryRowOfTheOld) {
  const ForecastCachePtr cache = OpenCache();
  cache->Write(MakeForecast(5, 7, now_));
  cache->Write(MakeForecast(6, 2, now_));
  cache->Write(MakeForecast(5, 5, now_ + kMinute));
  EXPECT_EQ(Count(u"SELECT count(*) FROM forecastPoints WHERE cityId = ?;", 5), 5);
  EXPECT_EQ(Count(u"SELECT count(*) FROM forecasts WHERE cityId = ?;", 5), 1);
  EXPECT_EQ(Count(u"SELECT count(*) FROM forecastPoints WHERE cityId = ?;", 6), 2) << "another city's rows went";
  EXPECT_EQ(OpenCache()->Read(CityWithId(5))->forecast.size(), 5u);
}

TEST_F(ForecastCacheTest, ADeletedForecastIsNotFoundAnywhere) {
  const ForecastCachePtr cache = OpenCache();
  cache->Write(MakeForecast(3, 4, now_));
  const ForecastInfoPtr held = cache->Read(CityWithId(3));
  // Cleared after the write and the read, so the only expected line is the one the Read after
  // Delete logs: that Read found no copy in memory either.
  capture_.Clear();
  // Delete must also drop the cache's own reference to the object it handed out; the reference
  // count of one on held checks this.
  cache->Delete(3);
  EXPECT_FALSE(cache->Read(CityWithId(3)));
  EXPECT_EQ(capture_.Lines(), std::vector<LogLine>{CacheLine(Level::kTrace, kNotFound)});
  EXPECT_EQ(cache->GetDownloadTime(CityWithId(3)), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM forecastPoints WHERE cityId = ?;", 3), 0);
  // The holder's reference keeps the forecast whole.
  EXPECT_EQ(held->GetReferenceCount(), 1);
  EXPECT_EQ(Summary(*held), Summary(*MakeForecast(3, 4, now_)));
}

TEST_F(ForecastCacheTest, TwoReadsGiveOneObjectAndTheFileIsAskedOnce) {
  OpenCache()->Write(MakeForecast(8, 2, now_));
  const ForecastCachePtr cache = OpenCache();
  // Set after the writing and opening caches, so only the reads draw from the queue. NextTick
  // answers 0 once the queue is empty, so a read that drew extra ticks would log other numbers.
  // The first read takes 100 and 130 and logs 30; the second takes 200 and 215 and logs 15.
  ticks_ = {100, 130, 200, 215};
  capture_.Clear();
  const ForecastInfoPtr first = cache->Read(CityWithId(8));
  const ForecastInfoPtr second = cache->Read(CityWithId(8));
  ASSERT_TRUE(first);
  // Equal pointers show the second read was served from the object the first one made.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(
      capture_.Lines(),
      (std::vector<LogLine>{CacheLine(Level::kInfo, u"First read: 30"), CacheLine(Level::kInfo, u"Second read: 15")}));
}

TEST_F(ForecastCacheTest, TheReadForecastIsACopyOfTheCityAskedFor) {
  OpenCache()->Write(MakeForecast(11, 1, now_));
  auto city = CityWithId(11);
  city.cityName = u"Lugano";
  city.accuweatherCode = u"EUR|CH|SZ016|LUGANO";
  // The forecast was written with the name Bern, yet it reads back as Lugano with the code given
  // here, so the city comes from the argument. Renaming the argument afterwards does not reach the
  // forecast.
  const ForecastInfoPtr read = OpenCache()->Read(city);
  city.cityName = u"Locarno";
  EXPECT_EQ(velora::testing::Utf8(read->city.cityName), "Lugano");
  EXPECT_EQ(velora::testing::Utf8(read->city.accuweatherCode), "EUR|CH|SZ016|LUGANO");
}

// A download time of 0 is kept as 0 and reported as 0, the same answer a missing city gets. Being
// far more than five days older than now_, the forecast is gone once a new cache starts.
TEST_F(ForecastCacheTest, AForecastWithoutADownloadTimeIsStoredAsZeroAndPurged) {
  const ForecastCachePtr cache = OpenCache();
  cache->Write(MakeForecast(9, 1, 0));
  EXPECT_EQ(Count(u"SELECT downloadTime FROM forecasts WHERE cityId = ?;", 9), 0);
  EXPECT_EQ(OpenCache()->GetDownloadTime(CityWithId(9)), 0);
  now_ += kMinute;
  EXPECT_FALSE(OpenCache()->Read(CityWithId(9)));
}

// A trigger aborts the insert of the second point, whose type is set to 99, after the write has
// begun. The failed write must throw and leave the earlier forecast everywhere: the same object in
// memory, its download time, and all three of its rows in the file. So the write's removal of old
// rows and its inserts take effect together or not at all.
TEST_F(ForecastCacheTest, AWriteFailingInItsInsertLeavesTheEarlierForecast) {
  const ForecastCachePtr cache = OpenCache();
  cache->Write(MakeForecast(4, 3, now_));
  const ForecastInfoPtr earlier = cache->Read(CityWithId(4));
  {
    // The scope closes this connection before the cache writes, so it holds no lock on the file.
    sqlite3x::connection db;
    OpenFile(db);
    db.execute_non_query(
        u"CREATE TRIGGER refuse BEFORE INSERT ON forecastPoints WHEN NEW.type = 99 "
        u"BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  const ForecastInfoPtr refused = MakeForecast(4, 2, now_ + kMinute);
  refused->forecast[1].type = 99;
  EXPECT_THROW(cache->Write(refused), sqlite3x::database_error);
  EXPECT_EQ(cache->Read(CityWithId(4)).get(), earlier.get());
  EXPECT_EQ(cache->GetDownloadTime(CityWithId(4)), now_);
  EXPECT_EQ(SummaryWithoutDates(OpenCache()->Read(CityWithId(4))), SummaryWithoutDates(MakeForecast(4, 3, now_)));
}

// The file must have mode 0600, and every folder from its own up to, but not including, the
// device's fs folder must have mode 0700.
TEST_F(ForecastCacheTest, TheFileAndItsFoldersAreTheUsersAlone) {
  OpenCache()->Write(MakeForecast(1, 1, now_));
  EXPECT_EQ(velora::testing::ModeOf(File()), "0600");
  for (auto folder = File().parent_path(); folder != device_.path() / "fs"; folder = folder.parent_path()) {
    EXPECT_EQ(velora::testing::ModeOf(folder), "0700") << folder;
  }
}

TEST_F(ForecastCacheTest, TheTablesHaveTheirColumnsInOrder) {
  // Opening a cache is enough to create both tables.
  OpenCache();
  sqlite3x::connection db;
  OpenFile(db);
  const auto columns = [&db](const char16_t* table) {
    sqlite3x::command info(db, Velora::string(u"pragma table_info(") + table + u");");
    sqlite3x::reader rows = info.execute_reader();
    std::string text;
    while (rows.read()) {
      text += velora::testing::Utf8(rows.get_string16(1)) + " " + velora::testing::Utf8(rows.get_string16(2)) +
              (rows.get_int(3) ? " NOT NULL" : "") + (rows.get_int(5) ? " KEY" : "") + ", ";
    }
    return text;
  };
  // cityId is the key of forecasts but only NOT NULL in forecastPoints, where one city has many
  // rows.
  EXPECT_EQ(columns(u"forecasts"),
            "cityId INTEGER KEY, downloadTime INTEGER NOT NULL, currentConditionIcon INTEGER, currentCondition "
            "INTEGER, currentTemperatureC INTEGER, currentTemperatureF INTEGER, ");
  EXPECT_EQ(columns(u"forecastPoints"),
            "cityId INTEGER NOT NULL, type INTEGER NOT NULL, dayOfWeek TEXT, conditionIcon INTEGER NOT NULL, "
            "condition TEXT, highC INTEGER, highF INTEGER, lowC INTEGER, lowF INTEGER, windDirection INTEGER, "
            "windSpeedKPH INTEGER, windSpeedMPH INTEGER, UVIndex INTEGER, sortOrder INTEGER, ");
}

// What start-up finds in place of a good file, and whether it starts afresh.
struct DamagedFileCase {
  const char* what;
  // The file's new bytes, given its bytes holding one forecast.
  std::string (*damage)(std::string bytes);
  // The first log line's end; empty when the file is used as it is.
  const char* error;
};

class ForecastDamagedFileTest : public ForecastCacheTest, public ::testing::WithParamInterface<DamagedFileCase> {};

// Writes one forecast, reads the file's bytes and writes the damaged bytes back in their place. It
// then opens a cache with the log cleared, so only start-up's lines are compared. In every case
// the new cache must be empty and must take a write that a further cache can read.
TEST_P(ForecastDamagedFileTest, IsReplacedByAnEmptyCache) {
  OpenCache()->Write(MakeForecast(2, 3, now_));
  std::string bytes;
  {
    std::ifstream in(File(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  {
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << GetParam().damage(bytes);
  }
  capture_.Clear();
  const ForecastCachePtr cache = OpenCache();
  // An empty error marks a file SQLite accepts, which must start with no log lines at all.
  // Otherwise the SQLite error text and the reinitialization line come, in that order.
  if (*GetParam().error == '\0') {
    EXPECT_EQ(capture_.Lines(), std::vector<LogLine>{});
  } else {
    EXPECT_EQ(capture_.Lines(),
              (std::vector<LogLine>{
                  CacheLine(Level::kError,
                            u"ERROR FROM SQLITE WHILE ACCESSING FORECAST CACHE: " + ce::Utf8ToUtf16(GetParam().error)),
                  CacheLine(Level::kError, u"Deleted and reinitialized cache -- everything looks okay now.")}));
  }
  EXPECT_FALSE(cache->Read(CityWithId(2)));
  // A working cache again.
  cache->Write(MakeForecast(2, 1, now_));
  EXPECT_EQ(OpenCache()->Read(CityWithId(2))->forecast.size(), 1u);
}

// Garbage replaces the file with 5000 'x' bytes, and a broken header changes only the first byte;
// both are refused as not a database. A broken table page keeps the first 4096 bytes and
// overwrites the rest, so the file opens but is found malformed.
INSTANTIATE_TEST_SUITE_P(Cases, ForecastDamagedFileTest,
                         ::testing::Values(DamagedFileCase{"Garbage",
                                                           [](std::string) { return std::string(5000, 'x'); },
                                                           "file is not a database"},
                                           DamagedFileCase{"ABrokenHeader",
                                                           [](std::string bytes) {
                                                             bytes[0] = 'X';
                                                             return bytes;
                                                           },
                                                           "file is not a database"},
                                           DamagedFileCase{"ABrokenTablePage",
                                                           [](std::string bytes) {
                                                             for (size_t at = 4096; at < bytes.size(); ++at)
                                                               bytes[at] = '\xA5';
                                                             return bytes;
                                                           },
                                                           "database disk image is malformed"},
                                           // SQLite takes an empty file for a new database.
                                           DamagedFileCase{"Empty", [](std::string) { return std::string(); }, ""}),
                         [](const auto& info) { return std::string(info.param.what); });

// A file another program holds is not the file's fault: it is kept, and this
// run's cache finds nothing and refuses writes.
TEST_F(ForecastCacheTest, ABusyFileIsKeptAndTheCacheIsUnusableForTheRun) {
  OpenCache()->Write(MakeForecast(12, 2, now_));
  {
    sqlite3x::connection holder;
    OpenFile(holder);
    // The holder's exclusive transaction keeps the cache from the file. Start-up logs the locked
    // error alone, without the reinitialization line a damaged file gets, and Write and Delete
    // raise database errors carrying ERROR_BUSY.
    holder.execute_non_query(u"BEGIN EXCLUSIVE;");
    capture_.Clear();
    const ForecastCachePtr cache = OpenCache();
    EXPECT_EQ(capture_.Lines(),
              std::vector<LogLine>{
                  CacheLine(Level::kError, u"ERROR FROM SQLITE WHILE ACCESSING FORECAST CACHE: database is locked")});
    EXPECT_FALSE(cache->Read(CityWithId(12)));
    EXPECT_EQ(cache->GetDownloadTime(CityWithId(12)), 0);
    EXPECT_EQ(DatabaseErrorThrownBy([&] { cache->Write(MakeForecast(13, 1, now_)); }), static_cast<DWORD>(ERROR_BUSY));
    EXPECT_EQ(DatabaseErrorThrownBy([&] { cache->Delete(12); }), static_cast<DWORD>(ERROR_BUSY));
    holder.execute_non_query(u"COMMIT;");
  }
  // After the commit, and the holder's close at the end of the scope, a new cache finds both
  // points written before.
  EXPECT_EQ(OpenCache()->Read(CityWithId(12))->forecast.size(), 2u);
}

// A cache that cannot be made on read-only media, in its folder or without
// one, refuses every write with the media's write protection, the reason it
// could not be opened.
TEST_F(ForecastCacheTest, ACacheThatCannotBeMadeOnReadOnlyMediaRefusesWritesAsWriteProtected) {
  // Runs first with the cache's folder in place, then without it. The remove succeeds because the
  // folder is empty: neither pass makes the file.
  for (const bool withFolder : {true, false}) {
    if (!withFolder) std::filesystem::remove(File().parent_path());
    {
      const velora::testing::ReadOnlyView view(device_.path());
      // The skip comes before the device root moves, so there is nothing to restore.
      if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
      ce::SetDeviceRoot(view.path());
      const ForecastCachePtr cache = OpenCache();
      EXPECT_FALSE(cache->Read(CityWithId(12)));
      EXPECT_EQ(DatabaseErrorThrownBy([&] { cache->Write(MakeForecast(12, 1, now_)); }),
                static_cast<DWORD>(ERROR_WRITE_PROTECT))
          << "with its folder: " << withFolder;
      EXPECT_EQ(DatabaseErrorThrownBy([&] { cache->Delete(12); }), static_cast<DWORD>(ERROR_WRITE_PROTECT))
          << "with its folder: " << withFolder;
      // Set back inside the scope while the view still exists, so the next pass and later opens
      // use the writable root.
      ce::SetDeviceRoot(device_.path());
    }
    // Nothing may have been created on the writable root either.
    EXPECT_FALSE(std::filesystem::exists(File()));
  }
}

}  // namespace
