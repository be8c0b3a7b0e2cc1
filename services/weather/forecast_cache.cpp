#include "services/weather/forecast_cache.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_level.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "services/common/time/time.h"
#include "services/weather/weather_log.h"

namespace Velora::Services::Weather {
namespace {

namespace Level = Velora::Log::Level;

// The database's folder and its parents, outermost first.
constexpr const char16_t* kDatabaseFolders[] = {
    u"\\Application Data", u"\\Application Data\\Zeq", u"\\Application Data\\Zeq\\databases"};
constexpr char16_t kDatabaseFile[] = u"\\Application Data\\Zeq\\databases\\forecast_cache.db";

// Five days of 100-nanosecond intervals.
constexpr int64_t kForecastLifetime = 4'320'000'000'000;

// The schema of files already on phones: the texts stay exactly as they are.
constexpr char16_t kCreateForecasts[] =
    u"create table if not exists forecasts("
    u"                           cityId INTEGER PRIMARY KEY,"
    u"                           downloadTime INTEGER NOT NULL,"
    u"                           currentConditionIcon INTEGER,"
    u"                           currentCondition INTEGER,"
    u"                           currentTemperatureC INTEGER,"
    u"                           currentTemperatureF INTEGER                           );";
constexpr char16_t kCreateForecastPoints[] =
    u"create table if not exists forecastPoints("
    u"                   cityId INTEGER NOT NULL,"
    u"                   type INTEGER NOT NULL,"
    u"                   dayOfWeek TEXT,"
    u"                   conditionIcon INTEGER NOT NULL,"
    u"                   condition TEXT,"
    u"                   highC INTEGER,"
    u"                   highF INTEGER,"
    u"                   lowC INTEGER,"
    u"                   lowF INTEGER,"
    u"                   windDirection INTEGER,"
    u"                   windSpeedKPH INTEGER,"
    u"                   windSpeedMPH INTEGER,"
    u"                   UVIndex INTEGER,"
    u"                    sortOrder INTEGER                   );";

// Damage that a new file mends; anything else (a busy or locked file, one
// that cannot be read) is not the file's fault and deleting it would lose it.
bool IsDamaged(const sqlite3x::database_error& error) {
  return error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT;
}

std::optional<std::filesystem::path> DatabaseFile() { return ce::MapPath(kDatabaseFile); }

// Makes the database's folders, private as everything the device holds,
// where missing; 0, or the errno of the one that could not be made.
int MakeDatabaseFolders() {
  for (const char16_t* folder : kDatabaseFolders) {
    const auto path = ce::MapPath(folder);
    if (!path) return ENOENT;
    if (!ce::MakePrivateFolder(*path)) return errno;
  }
  return 0;
}

}  // namespace

ForecastCache::Clock ForecastCache::Clock::System() {
  return {[] { return Velora::Services::Time::GetNow().GetFileTimeInt64(); }, [] { return GetTickCount(); }};
}

Velora::string ForecastCache::GetDatabasePath() {
  MakeDatabaseFolders();
  return Velora::string(kDatabaseFile);
}

ForecastCache::ForecastCache(Velora::Log::ScopedLogPtr log, Clock clock)
    : log_(std::move(log)), clock_(std::move(clock)) {
  VELORA_ASSERT(OnUiThread());
  try {
    CreateTables();
    DeleteExpired();
  } catch (const sqlite3x::database_error& error) {
    LogWeather(log_, Level::kError, [&error](Velora::Log::LogStream& line) {
      line << "ERROR FROM SQLITE WHILE ACCESSING FORECAST CACHE: " << error.what();
    });
    connection_.close();
    if (!IsDamaged(error)) {
      unusable_ = error;
      return;
    }
    DeleteDatabaseFile();
    CreateTables();
    LogWeather(log_, Level::kError, [](Velora::Log::LogStream& line) {
      line << "Deleted and reinitialized cache -- everything looks okay now.";
    });
  }
}

void ForecastCache::CreateTables() {
  const auto file = DatabaseFile();
  const auto path = file ? ce::TryUtf8ToUtf16(file->string()) : std::nullopt;
  if (!path) throw sqlite3x::database_error("unable to open database", SQLITE_CANTOPEN);
  // A folder that cannot be made (on read-only media, a full disk) is why
  // the file cannot be.
  if (const int failed = MakeDatabaseFolders(); failed != 0) {
    throw sqlite3x::database_error("unable to open database", SQLITE_CANTOPEN, ce::ErrorFromErrno(failed));
  }
  // SQLite would make a new file 0644, and its journal after it.
  ce::MakePrivateFile(*file);
  connection_.open(path->c_str());
  connection_.set_busy_timeout(1000);
  connection_.execute_non_query(kCreateForecasts);
  connection_.execute_non_query(kCreateForecastPoints);
}

void ForecastCache::DeleteExpired() {
  std::vector<int64_t> expired;
  {
    sqlite3x::command select(connection_, u"SELECT cityId FROM forecasts WHERE downloadTime <= ?;");
    select.bind(1, clock_.localFileTime() - kForecastLifetime);
    sqlite3x::reader rows = select.execute_reader();
    while (rows.read()) expired.push_back(rows.get_int64(0));
  }
  for (const int64_t cityId : expired) Delete(cityId);
}

void ForecastCache::DeleteDatabaseFile() {
  const auto file = DatabaseFile();
  if (!file) return;
  std::error_code ignored;
  std::filesystem::remove(*file, ignored);
  // A journal left beside it would be played back into the new file.
  std::filesystem::remove(file->string() + "-journal", ignored);
}

}  // namespace Velora::Services::Weather
