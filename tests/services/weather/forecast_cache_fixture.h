// A forecast cache on the test's own device root, its clock in the test's
// hands, its log read back; and a look at its file from outside.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "services/common/time/time.h"
#include "services/weather/forecast_cache.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace velora::testing {

using Velora::Services::Weather::ForecastCache;
using Velora::Services::Weather::ForecastCachePtr;
using Velora::Services::Weather::ForecastInfo;
using Velora::Services::Weather::ForecastInfoPtr;
using Velora::Services::Weather::ForecastPoint;

inline constexpr int64_t kMinute = 600'000'000;
inline constexpr int64_t kDay = 1440 * kMinute;

// A local time as the cache stores it.
inline int64_t LocalFileTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  return Velora::Services::Time(time).GetFileTimeInt64();
}

// A forecast of `points` periods for a city, each period's values its own.
inline ForecastInfoPtr MakeForecast(int64_t cityId, int points, int64_t downloadTime) {
  ForecastInfoPtr info(new ForecastInfo);
  info->city.id = cityId;
  info->city.cityName = u"Bern";
  info->lastUpdate = Velora::Services::Time::FromFileTime(static_cast<FILETIME>(downloadTime));
  info->currentConditions = {9, u"Nine", -4, 25};
  for (int32_t i = 0; i < points; ++i) {
    ForecastPoint point;
    point.date = u"12/14/2026";
    point.type = 1 + i % 3;
    point.dayOfWeek = i % 3 == 2 ? u"Tuesday" : u"";
    point.condition = 30 + i;
    point.conditionString = u"Heiß 多云";
    point.highC = i;
    point.highF = 32 + i;
    point.lowC = -i;
    point.lowF = 30 - i;
    point.windDirection = i % 16;
    point.windSpeedKPH = 10 * i;
    point.windSpeedMPH = 6 * i;
    point.UVIndex = i % 11;
    info->forecast.push_back(point);
  }
  return info;
}

class ForecastCacheTest : public DeviceTest {
 protected:
  // Start-up makes the cache's folder.
  ForecastCacheTest() { ForecastCache::GetDatabasePath(); }

  ForecastCachePtr OpenCache() {
    return ForecastCachePtr(new ForecastCache(capture_.Channel(u"AccuWeatherForecastDatabase"),
                                              {[this] { return now_; }, [this] { return NextTick(); }}));
  }

  static std::filesystem::path File() { return *ce::MapPath(u"\\Application Data\\Zeq\\databases\\forecast_cache.db"); }

  // A connection of its own on the cache's file.
  static void OpenFile(sqlite3x::connection& db) { db.open(ce::Utf8ToUtf16(File().string()).c_str()); }

  // The answer of a one-number query bound to a city id.
  static int64_t Count(const char16_t* sql, int64_t cityId) {
    sqlite3x::connection db;
    OpenFile(db);
    sqlite3x::command query(db, sql);
    query.bind(1, cityId);
    return query.execute_int64().value;
  }

  static Velora::Services::CitiesDatabase::City CityWithId(int64_t id) {
    Velora::Services::CitiesDatabase::City city;
    city.id = id;
    return city;
  }

  DWORD NextTick() {
    if (ticks_.empty()) return 0;
    const DWORD tick = ticks_.front();
    ticks_.pop_front();
    return tick;
  }

  LogCapture capture_;
  int64_t now_ = LocalFileTime(2026, 12, 14, 12, 0);
  std::deque<DWORD> ticks_;
};

}  // namespace velora::testing
