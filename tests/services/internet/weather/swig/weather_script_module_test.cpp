// The weather module as a script sees it, in a headless Lua state: the
// city searches, the forecast records and their vector, the constants, the
// callback's city and what becomes of native failures.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/sqlite3x/connection.h"
#include "platform/ce/files/paths.h"
#include "platform/lua/call_context.h"
#include "services/internet/weather/accu_weather.h"
#include "tests/services/internet/weather/swig/weather_script_fixture.h"

namespace velora::testing {
namespace {

namespace Weather = Velora::Services::Weather;

// London's forecast of five periods in the cache, as a download leaves it.
void CacheLondon(Weather::ForecastCache& cache) {
  Weather::ForecastInfoPtr info(new Weather::ForecastInfo);
  info->city.id = 7;
  info->city.cityName = u"London";
  info->city.accuweatherCode = u"TST00007";
  info->lastUpdate = Velora::Services::Time::GetNow();
  info->currentConditions = {3, u"Partly Sunny", 21, 70};
  // Point i gets condition 10 + i and highC i, so later tests expect condition 14 at points[4] and
  // highC 4 at the back.
  for (int32_t i = 0; i < 5; ++i) {
    Weather::ForecastPoint point;
    point.type = 3;
    point.dayOfWeek = u"Monday";
    point.condition = 10 + i;
    point.highC = i;
    info->forecast.push_back(point);
  }
  cache.Write(info);
}

TEST_F(WeatherScriptTest, TheSearchOfAllCitiesAnswersAtMostItsLimit) {
  const struct {
    const char* call;
    const char* count;
  } cases[] = {
      {"weather:SearchCities('Lon')", "15"},
      {"weather:SearchCities('Lon', 3)", "3"},
      {"weather:SearchCities('Lon', 40)", "18"},
      {"weather:SearchCities('United K', 2)", "2"},
      {"weather:SearchCities('%')", "0"},
      {"weather:SearchCitiesInCountry('Lon', 'Canada')", "2"},
      {"weather:SearchCitiesInCountry('Lon', 'Canada', 9)", "2"},
  };
  // ':GetCount()' is appended to each call so Eval returns the result's count as text: a search
  // without a limit gives 15, and a limit of 40 yields only the 18 matches.
  for (const auto& c : cases) EXPECT_EQ(script_.Eval(std::string(c.call) + ":GetCount()"), c.count) << c.call;
  EXPECT_EQ(script_.Eval("weather:SearchCities('Lon'):GetItem(0).cityName"), "London");
  // The results are swig objects of the cities database's query types, not Lua tables.
  EXPECT_EQ(script_.Eval("swig_type(weather:SearchCities('Lon'))"), "Velora::Services::CitiesDatabase::QueryResult *");
  EXPECT_EQ(script_.Eval("swig_type(weather:GetCountryList())"),
            "Velora::Services::CitiesDatabase::CountryQueryResult *");
}

TEST_F(WeatherScriptTest, AWrongNumberOfArgumentsNamesTheOverloadedFunction) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"weather:SearchCities()", "No matching function for overloaded 'AccuWeather_SearchCities'"},
      {"weather:SearchCities('a', 1, 2)", "No matching function for overloaded 'AccuWeather_SearchCities'"},
      {"weather:SearchCitiesInCountry('a')", "No matching function for overloaded 'AccuWeather_SearchCitiesInCountry'"},
      {"weather:ClearCache('London')", "Invalid argument 2"},
      {"weather:GetForecast(1)", "Invalid argument 2"},
  };
  // ClearCache and GetForecast name argument 2 because the object itself is argument 1 of the
  // method call.
  for (const auto& c : cases) EXPECT_EQ(script_.Failure(c.call), c.error) << c.call;
}

TEST_F(WeatherScriptTest, ACityFoundByCodeIsLookedUpOnceForTheRun) {
  script_.Run("first = weather:GetCityFromCode('TST00016')");
  // The database goes; the code's City stays known.
  Velora::Services::CitiesDatabase::ReleaseCitiesConnection();
  std::filesystem::remove(*ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db"));
  // This lookup runs with no database file behind it, so its City came from the first lookup.
  script_.Run("second = weather:GetCityFromCode('TST00016')");
  EXPECT_EQ(script_.Eval("first.cityName .. '|' .. first.country"), "London|United States");
  EXPECT_EQ(script_.Eval("second.cityName == first.cityName and second.accuweatherCode"), "TST00016");
  // The content is equal but the objects are not: each lookup hands the script its own City.
  EXPECT_EQ(script_.Eval("swig_equals(first, second)"), "false");
}

// The program's exit step empties the map of cities found by code: a code
// looked up afterwards is read from the database as it stands then.
TEST_F(WeatherScriptTest, TheCityCacheExitStepForgetsTheCitiesFoundByCode) {
  script_.Run("before = weather:GetCityFromCode('TST00016')");
  {
    // The program's own connection only reads.
    sqlite3x::connection writer;
    // A separate writing connection, closed at the end of the block before the next lookup.
    writer.open(ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db")->u16string().c_str());
    writer.execute_non_query(u"update cities set cityName = 'Londres' where accuweatherCode = 'TST00016'");
  }
  // Still London: the map of cities by code answers without reading the renamed row.
  script_.Run("cached = weather:GetCityFromCode('TST00016')");
  Velora::Services::Weather::AccuWeather::ReleaseCityCache();
  script_.Run("after = weather:GetCityFromCode('TST00016')");
  EXPECT_EQ(script_.Eval("before.cityName .. '|' .. cached.cityName .. '|' .. after.cityName"),
            "London|London|Londres");
}

TEST_F(WeatherScriptTest, ACodeTheDatabaseDoesNotKnowGivesEmptyTexts) {
  script_.Run("unknown = weather:GetCityFromCode('NOPE')");
  // The unknown code gives a City whose texts are empty rather than nil, so the concatenation
  // succeeds and yields [].
  EXPECT_EQ(script_.Eval("'[' .. unknown.cityName .. unknown.country .. unknown.accuweatherCode .. ']'"), "[]");
}

TEST_F(WeatherScriptTest, TheForecastVectorKeepsToItsPoints) {
  CacheLondon(Cache());
  script_.Run("london = weather:GetCityFromCode('TST00007') info = weather:GetForecast(london) points = info.forecast");
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"points:size()", "5"},
      {"points:max_size()", "20164"},
      {"points:empty()", "false"},
      {"points[4].condition", "14"},
      {"points:front().highC", "0"},
      {"points:back().highC", "4"},
      {"points[0].dayOfWeek", "Monday"},
      {"info.currentConditions.conditionString", "Partly Sunny"},
      {"info.city.cityName", "London"},
      {"swig_type(info.city.id)", "__int64 *"},
  };
  for (const auto& [expression, value] : cases) EXPECT_EQ(script_.Eval(expression), value) << expression;
  // Indexes are zero-based: with five points, 5 is past the end, and -1 is refused rather than
  // counted from the back.
  EXPECT_EQ(script_.Failure("return points[5]"), "SWIG_IndexError:in vector::__getitem__()");
  EXPECT_EQ(script_.Failure("return points[-1]"), "SWIG_IndexError:in vector::__getitem__()");
  EXPECT_EQ(script_.Failure("points[5] = points[0]"), "SWIG_IndexError:in vector::__setitem__()");
}

TEST_F(WeatherScriptTest, WritingTheVectorChangesTheForecastAndReadsAreCopies) {
  CacheLondon(Cache());
  script_.Run(
      "points = weather:GetForecast(weather:GetCityFromCode('TST00007')).forecast\n"
      "copy = points[1] copy.highC = 99\n"
      "points[0] = copy points:push_back(copy) points:pop_back() points:pop_back()");
  // copy is a copy of point 1, so setting its highC to 99 leaves points[1] at 1; assigning it to
  // points[0] writes 99 there; push_back and then two pop_back calls take the size from 5 to 6 and
  // down to 4.
  EXPECT_EQ(script_.Eval("points[1].highC"), "1");
  EXPECT_EQ(script_.Eval("points[0].highC"), "99");
  EXPECT_EQ(script_.Eval("points:size()"), "4");
  script_.Run("points:clear()");
  EXPECT_EQ(script_.Eval("points:empty()"), "true");
  const char* const emptyCalls[][2] = {{"points:front()", "SWIG_IndexError:in vector::front()"},
                                       {"points:back()", "SWIG_IndexError:in vector::back()"},
                                       {"points:pop_back()", "SWIG_IndexError:in vector::pop_back()"}};
  // On the emptied vector, front, back and pop_back each raise a Lua index error.
  for (const auto& [call, error] : emptyCalls) EXPECT_EQ(script_.Failure(call), error) << call;
}

TEST_F(WeatherScriptTest, PartsOfAForecastKeepItAliveAfterCollection) {
  CacheLondon(Cache());
  script_.Run(
      "london = weather:GetCityFromCode('TST00007')\n"
      "points = weather:GetForecast(london).forecast\n"
      "current = weather:GetForecast(london).currentConditions\n"
      "city = weather:GetForecast(london).city\n"
      "weather:ClearCache(london) collectgarbage() collectgarbage()");
  // The cache entry is gone and the forecast objects are unreferenced, yet every part read out
  // earlier still answers: a part keeps its forecast alive.
  EXPECT_EQ(script_.Eval("points:size()"), "5");
  EXPECT_EQ(script_.Eval("points[2].condition"), "12");
  EXPECT_EQ(script_.Eval("current.conditionString"), "Partly Sunny");
  EXPECT_EQ(script_.Eval("city.accuweatherCode"), "TST00007");
}

TEST_F(WeatherScriptTest, AClearedCacheHasNoForecast) {
  CacheLondon(Cache());
  script_.Run("london = weather:GetCityFromCode('TST00007')");
  EXPECT_EQ(script_.Eval("swig_type(weather:GetForecast(london))"), "Velora::Services::Weather::ForecastInfo *");
  script_.Run("weather:ClearCache(london)");
  // Once the cache is cleared, GetForecast gives nil rather than an empty forecast.
  EXPECT_EQ(script_.Eval("weather:GetForecast(london)"), "nil");
}

TEST_F(WeatherScriptTest, WritingAForecastsPartsCopiesThemIn) {
  CacheLondon(Cache());
  script_.Run(
      "london = weather:GetCityFromCode('TST00007') info = weather:GetForecast(london)\n"
      "other = weather:GetCityFromCode('TST00008') info.city = other other.cityName = 'Changed'\n"
      "id = other.id info.lastUpdate = info.lastUpdate\n"
      "info.forecast = weather:GetForecast(london).forecast");
  // info.city took other's values when it was assigned: the later rename to Changed did not reach
  // it, and its name still reads London.
  EXPECT_EQ(script_.Eval("info.city.accuweatherCode .. ' ' .. info.city.cityName"), "TST00008 London");
  EXPECT_EQ(script_.Eval("info.forecast:size()"), "5");
  // Each read of other.id gives a new swig object, so even the same value is not swig_equals.
  EXPECT_EQ(script_.Eval("swig_equals(id, other.id)"), "false");
}

TEST_F(WeatherScriptTest, TheFocusIndexCannotBeWrittenAndLetterIndexesEndAtTheirSize) {
  script_.Run("weather:GetCountryList()");
  // FocusIndex is a read-only property that gives the same value as GetFocusIndex.
  EXPECT_EQ(script_.Failure("weather.FocusIndex = 1"), "Attempt to set immutable variable: FocusIndex");
  EXPECT_EQ(script_.Eval("weather.FocusIndex == weather:GetFocusIndex()"), "true");
  // Past their end, the letter indexes answer 0 rather than fail.
  EXPECT_EQ(script_.Eval("weather:GetCountryLetterIndex(26)"), "0");
  EXPECT_EQ(script_.Eval("weather:GetCityLetterIndex(0)"), "0");
}

TEST_F(WeatherScriptTest, TheCallbackOfACachedForecastGetsACityTheScriptMayKeep) {
  CacheLondon(Cache());
  script_.Run(
      "function done(failed, city) heard = tostring(failed) kept = city end\n"
      "weather:BeginGetForecast(weather:GetCityFromCode('TST00007'), false, done)\n"
      "answeredAtOnce = heard");
  script_.Run("collectgarbage() collectgarbage()");
  // answeredAtOnce reads "false", not "nil": the cached forecast made done run inside
  // BeginGetForecast, with failed false.
  EXPECT_EQ(script_.Eval("answeredAtOnce"), "false");
  // After two collections the kept City still reads, so the script owns what the callback passed
  // it.
  EXPECT_EQ(script_.Eval("kept.cityName .. ' ' .. kept.accuweatherCode"), "London TST00007");
}

TEST_F(WeatherScriptTest, TheDownloadPolicyIsReadFromTheStore) {
  const struct {
    int32_t autoOff;
    int32_t whenRoaming;
    const char* answers;
  } cases[] = {
      {0, 0, "true false false"},
      {1, 0, "false false false"},
      {0, 1, "true true false"},
      {1, 1, "false true false"},
  };
  for (const auto& c : cases) {
    store_->SetIntValue(Velora::Services::Lifetime_Permanent, u"Data.AutoDownloadOff", c.autoOff);
    store_->SetIntValue(Velora::Services::Lifetime_Permanent, u"Data.DownloadWhenRoaming", c.whenRoaming);
    // The store is rewritten before each evaluation, so the policy is read at each call: with
    // autoOff 1 and whenRoaming 0, all three answers are false, and IsRoaming stays false in every
    // row.
    EXPECT_EQ(script_.Eval("tostring(weather:DownloadAllowed()) .. ' ' .. tostring(weather:DownloadWhenRoaming()) "
                           ".. ' ' .. tostring(weather:IsRoaming())"),
              c.answers)
        << c.autoOff << " " << c.whenRoaming;
  }
}

TEST_F(WeatherScriptTest, ADatabaseFailureIsALuaErrorThatGoesNoFurther) {
  Velora::Services::CitiesDatabase::ReleaseCitiesConnection();
  std::filesystem::remove(*ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db"));
  const std::string error = script_.Failure("weather:SearchCities('Lon')");
  EXPECT_NE(error, "<no error>");
  EXPECT_FALSE(error.empty());
  // No native exception is left pending on the state after the error reaches Lua.
  EXPECT_EQ(lua_getawesomedata(script_.L)->pendingException, nullptr);
  // 'X' is not in the map of cities by code, so the lookup reaches the missing database and fails
  // with the same message.
  EXPECT_EQ(script_.Failure("weather:GetCityFromCode('X')"), error);
  EXPECT_EQ(lua_getawesomedata(script_.L)->pendingException, nullptr);
}

TEST_F(WeatherScriptTest, TheModuleHoldsTheRuntimeFunctionsTwoConstructorsAndTheConstants) {
  script_.Close();
  LuaScript fresh;
  lua_newtable(fresh.L);
  lua_setglobal(fresh.L, "before");
  // Every global present before the module opens is marked, so the loop below counts only what
  // luaopen_weather_svc adds.
  fresh.Run("for name in pairs(_G) do before[name] = true end");
  luaopen_weather_svc(fresh.L);
  lua_settop(fresh.L, 0);
  fresh.Run(
      "local added, constants = {}, 0 for name, value in pairs(_G) do\n"
      "  if not before[name] and name ~= 'before' then\n"
      "    if type(value) == 'number' then constants = constants + 1 else added[#added + 1] = name end\n"
      "  end\n"
      "end table.sort(added) names = table.concat(added, ' ') count = constants");
  // Besides the numeric constants, the module adds two constructors and three swig runtime
  // functions.
  EXPECT_EQ(fresh.Eval("names"), "AccuWeather LibraryGeneratorCity swig_disown swig_equals swig_type");
  EXPECT_EQ(fresh.Eval("count"), "60");
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"ForecastType_Current", "0"},
      {"ForecastType_TwentyFourHour", "3"},
      {"Condition_Sunny", "1"},
      {"Condition_Fog", "11"},
      {"Condition_RainAndSnow", "29"},
      {"Condition_NightMostlyCloudyWithMoreFlurries", "44"},
      {"CompassDirection_North", "0"},
      {"CompassDirection_NorthNorthWest", "15"},
      {"CompassDirection_NorthWest", "7"},
      {"Condition_Dreary", "8"},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(fresh.Eval(name), value) << name;
  EXPECT_EQ(fresh.Eval("Condition_9"), "nil");
}

TEST_F(WeatherScriptTest, AGeneratorShowsTheCitiesOfASearch) {
  script_.Run(
      "result = weather:SearchCities('Lon', 4) generator = LibraryGeneratorCity(result, nil, '', -1)\n"
      "result = nil collectgarbage() collectgarbage()");
  // The generator keeps the search result alive after the script drops it and collects; item 2 is
  // the third of four.
  EXPECT_EQ(script_.Eval("generator:GetData(2).cityName"), "Londonderry");
  EXPECT_EQ(script_.Eval("generator.Collection:GetCount()"), "4");
  // Collection can be replaced by a country search, and GetData then reads the new result.
  script_.Run("generator.Collection = weather:SearchCountries('S')");
  EXPECT_EQ(script_.Eval("generator:GetData(0).country"), "Switzerland");
}

}  // namespace
}  // namespace velora::testing
