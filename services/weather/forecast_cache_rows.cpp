// The forecast cache's operations on its two tables. A city's forecast is a
// row of `forecasts` and a row of `forecastPoints` per point, in order.
#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_level.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/reader.h"
#include "foundation/sqlite3x/transaction.h"
#include "platform/ce/velora_assert.h"
#include "services/weather/forecast_cache.h"
#include "services/weather/weather_log.h"

namespace Velora::Services::Weather {
namespace {

namespace Level = Velora::Log::Level;
using CitiesDatabase::City;

// Builds a point from a forecastPoints row read with SELECT *, so the indexes follow the column
// order of the create statement. Column 0 is cityId and column 13 is sortOrder, so only columns 1
// to 12 are read. Column 3, conditionIcon, fills condition, and column 4 fills conditionString.
// date stays empty because the table has no such column.
ForecastPoint PointOf(const sqlite3x::reader& row) {
  ForecastPoint point;
  point.type = row.get_int(1);
  point.dayOfWeek = row.get_string16(2);
  point.condition = row.get_int(3);
  point.conditionString = row.get_string16(4);
  point.highC = row.get_int(5);
  point.highF = row.get_int(6);
  point.lowC = row.get_int(7);
  point.lowF = row.get_int(8);
  point.windDirection = row.get_int(9);
  point.windSpeedKPH = row.get_int(10);
  point.windSpeedMPH = row.get_int(11);
  point.UVIndex = row.get_int(12);
  return point;
}

}  // namespace

// The in-memory map is checked first, so repeated reads return the same object, and a forecast
// written this run is found without the file. Only a hit in the file is added to the map, so a
// miss is looked up in the file again on the next call.
ForecastInfoPtr ForecastCache::Read(const City& city) {
  VELORA_ASSERT(OnUiThread());
  if (const auto found = forecasts_.find(city.id); found != forecasts_.end()) return found->second;
  // A cache that could not use its file finds nothing.
  if (!connection_.is_open()) return nullptr;
  ForecastInfoPtr info = ReadRows(city);
  if (info) forecasts_[city.id] = info;
  return info;
}

// Reads the forecast row and then its points, in two queries, and logs the ticks each took. Tick
// differences are unsigned, so a count that wraps between two readings still gives the elapsed
// ticks. A forecast row with no points gives an empty forecast.
ForecastInfoPtr ForecastCache::ReadRows(const City& city) {
  const DWORD firstStart = clock_.tickCount();
  sqlite3x::command selectForecast(connection_, u"SELECT * FROM forecasts WHERE cityId = ? LIMIT 1;");
  selectForecast.bind(1, city.id);
  sqlite3x::reader forecast = selectForecast.execute_reader();
  if (!forecast.read()) {
    LogWeather(log_, Level::kTrace, [](Velora::Log::LogStream& line) {
      line << "Could not find forecast in database.  This is likely due to a clearcache or deletion of the entry "
              "from the database";
    });
    return nullptr;
  }
  ForecastInfoPtr info(new ForecastInfo);
  // The file keeps only the city's id.
  info->city = city;
  // Column 1 is downloadTime, the count that InsertRows stored from lastUpdate. Columns 2 to 5
  // hold, in order, the values bound to its parameters 3 to 6.
  info->lastUpdate = Velora::Services::Time::FromFileTime(static_cast<FILETIME>(forecast.get_int64(1)));
  info->currentConditions.condition = forecast.get_int(2);
  info->currentConditions.conditionString = forecast.get_string16(3);
  info->currentConditions.temperatureC = forecast.get_int(4);
  info->currentConditions.temperatureF = forecast.get_int(5);
  LogWeather(log_, Level::kInfo, [&](Velora::Log::LogStream& line) {
    line << "First read: " << clock_.tickCount() - firstStart;
  });

  const DWORD secondStart = clock_.tickCount();
  // ORDER BY sortOrder restores the order of the server's document, which InsertRows numbered from
  // 0.
  sqlite3x::command selectPoints(connection_, u"SELECT * FROM forecastPoints WHERE cityId = ? ORDER BY sortOrder;");
  selectPoints.bind(1, city.id);
  sqlite3x::reader points = selectPoints.execute_reader();
  while (points.read()) info->forecast.push_back(PointOf(points));
  LogWeather(log_, Level::kInfo, [&](Velora::Log::LogStream& line) {
    line << "Second read: " << clock_.tickCount() - secondStart;
  });
  return info;
}

// Old rows are deleted and new ones inserted in one transaction. The map is updated only after
// commit returns, so a throw from any step leaves the map's earlier entry in place.
void ForecastCache::Write(const ForecastInfoPtr& info) {
  VELORA_ASSERT(OnUiThread());
  VELORA_ASSERT(info);
  // A cache whose file could not be used rethrows the stored error on each write instead of
  // touching the closed connection.
  if (unusable_) throw *unusable_;
  const int64_t cityId = info->city.id;
  sqlite3x::transaction replace(connection_);
  replace.begin();
  DeleteRows(cityId);
  InsertRows(*info);
  replace.commit();
  // The map keeps the caller's own object, so a later Read returns that same instance.
  forecasts_[cityId] = info;
}

// The map entry is erased before the unusable_ check, so a cache without its file still forgets
// the forecast in memory before it throws. DeleteExpired calls this during construction, before
// unusable_ can be set.
void ForecastCache::Delete(int64_t cityId) {
  VELORA_ASSERT(OnUiThread());
  forecasts_.erase(cityId);
  if (unusable_) throw *unusable_;
  sqlite3x::transaction remove(connection_);
  remove.begin();
  DeleteRows(cityId);
  remove.commit();
}

// Answers from the map when the city is there. Otherwise it queries the file, giving 0 when the
// cache has no open file or no row for the city.
int64_t ForecastCache::GetDownloadTime(const City& city) {
  VELORA_ASSERT(OnUiThread());
  if (const auto found = forecasts_.find(city.id); found != forecasts_.end()) {
    return found->second->lastUpdate.GetFileTimeInt64();
  }
  if (!connection_.is_open()) return 0;
  sqlite3x::command select(connection_, u"SELECT downloadTime FROM forecasts WHERE cityId = ? LIMIT 1;");
  select.bind(1, city.id);
  const zentrix::optional<int64_t> downloadTime = select.execute_int64();
  return downloadTime ? downloadTime.value : 0;
}

// Both statements run inside the caller's transaction, so a forecast row and its points are
// removed together.
void ForecastCache::DeleteRows(int64_t cityId) {
  for (const char16_t* sql :
       {u"DELETE FROM forecasts WHERE cityId = ?;", u"DELETE FROM forecastPoints WHERE cityId = ?;"}) {
    sqlite3x::command remove(connection_, sql);
    remove.bind(1, cityId);
    remove.execute_non_query();
  }
}

void ForecastCache::InsertRows(const ForecastInfo& info) {
  const int64_t cityId = info.city.id;
  // The insert names no columns, so the parameters must follow the order of the create statement:
  // cityId, downloadTime, then the four current values.
  sqlite3x::command insertForecast(connection_, u"INSERT INTO forecasts VALUES(?,?,?,?,?,?);");
  insertForecast.bind(1, cityId);
  insertForecast.bind(2, info.lastUpdate.GetFileTimeInt64());
  insertForecast.bind(3, info.currentConditions.condition);
  insertForecast.bind(4, info.currentConditions.conditionString);
  insertForecast.bind(5, info.currentConditions.temperatureC);
  insertForecast.bind(6, info.currentConditions.temperatureF);
  insertForecast.execute_non_query();

  // One statement is rebound for each point, and sortOrder counts up from 0. Three points are
  // stored as 0, 1 and 2 and are read back in that order.
  sqlite3x::command insertPoint(connection_, u"INSERT INTO forecastPoints VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
  int32_t sortOrder = 0;
  for (const ForecastPoint& point : info.forecast) {
    insertPoint.bind(1, cityId);
    insertPoint.bind(2, point.type);
    insertPoint.bind(3, point.dayOfWeek);
    insertPoint.bind(4, point.condition);
    insertPoint.bind(5, point.conditionString);
    insertPoint.bind(6, point.highC);
    insertPoint.bind(7, point.highF);
    insertPoint.bind(8, point.lowC);
    insertPoint.bind(9, point.lowF);
    insertPoint.bind(10, point.windDirection);
    insertPoint.bind(11, point.windSpeedKPH);
    insertPoint.bind(12, point.windSpeedMPH);
    insertPoint.bind(13, point.UVIndex);
    insertPoint.bind(14, sortOrder++);
    insertPoint.execute_non_query();
  }
}

}  // namespace Velora::Services::Weather
