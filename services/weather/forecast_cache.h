// The last downloaded forecast of every city the user asked for, kept in an
// SQLite file on the device so that the weather screens can show one without
// a download, behind a map of the ForecastInfo objects already read or
// written in this run. One instance per process; all calls come from the UI
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <boost/intrusive_ptr.hpp>

#include "foundation/base/ref_counted.h"
#include "foundation/log/log.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/types.h"
#include "services/weather/city.h"
#include "services/weather/forecast_info.h"

namespace Velora::Services::Weather {

class ForecastCache : public RefCounted {
 public:
  // Where the cache reads the time: now as a FILETIME count of the local time
  // (0 when the time is not valid), for the purge of old forecasts, and the
  // tick count, for timing reads.
  struct Clock {
    std::function<int64_t()> localFileTime;
    std::function<DWORD()> tickCount;

    static Clock System();
  };

  // "\Application Data\Zeq\databases\forecast_cache.db"; its folder, with
  // every missing parent, is made when it does not exist.
  static Velora::string GetDatabasePath();

  // Opens or creates the file (and its folders where missing) and removes
  // the forecasts stored five days ago or earlier. A file that is not a database or is corrupt is deleted and
  // made anew (throwing only when that fails); a file that cannot be used
  // otherwise (busy, locked, unreadable, on a full disk or read-only media)
  // is left alone, and the cache then finds nothing and refuses writes for
  // the run, each write throwing the error that kept it from being used.
  explicit ForecastCache(Velora::Log::ScopedLogPtr log, Clock clock = Clock::System());

  // The city's forecast, the same object on every call; null when the cache
  // has none.
  ForecastInfoPtr Read(const CitiesDatabase::City& city);
  // Stores the forecast under its city's id, replacing what was there, in one
  // transaction: when it fails, the earlier forecast stays as it was.
  void Write(const ForecastInfoPtr& info);
  // Forgets the city's forecast in memory and in the file. A holder of the
  // forecast keeps it.
  void Delete(int64_t cityId);
  // The stored download time as a FILETIME count; 0 when there is none.
  int64_t GetDownloadTime(const CitiesDatabase::City& city);

 private:
  void CreateTables();
  void DeleteExpired();
  // The file and its journal, for a fresh start after damage.
  void DeleteDatabaseFile();
  // The city's rows, inside the caller's transaction.
  void DeleteRows(int64_t cityId);
  void InsertRows(const ForecastInfo& info);
  ForecastInfoPtr ReadRows(const CitiesDatabase::City& city);

  Velora::Log::ScopedLogPtr log_;
  Clock clock_;
  std::map<int64_t, ForecastInfoPtr> forecasts_;
  // Why the file could not be used, when it could not.
  std::optional<sqlite3x::database_error> unusable_;
  // Declared last, so that it closes first.
  sqlite3x::connection connection_;
};

using ForecastCachePtr = boost::intrusive_ptr<ForecastCache>;

}  // namespace Velora::Services::Weather
