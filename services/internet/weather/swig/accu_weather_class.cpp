/*
 * Registers the AccuWeather class with the script runtime: a constructor taking a log and a store,
 * the forecast, cache and city-search methods, the download-policy and letter-index methods, and
 * FocusIndex as both a method and an attribute. Free functions adapt calls whose shape differs
 * from the class. BeginGetForecast wraps the script function in a ForecastCompletion, and
 * SearchCities and SearchCitiesInCountry are overloaded on argument count. The forecast, cache and
 * search methods are wrapped so their errors stay in the script, while the policy, cancel,
 * letter-index and focus methods are bound directly.
 */
#include "services/internet/weather/swig/accu_weather_class.h"

#include "foundation/lua/lua_call.h"
#include "services/internet/weather/accu_weather.h"
#include "swig/runtime/script_errors.h"

namespace Velora::Services::Weather::bindings {
namespace {

using CitiesDatabase::City;
using velora::swig::Case;
using velora::swig::ErrorsStayInScript;
using velora::swig::Function;
using velora::swig::Overload;

// The script's callback, called with (failed, city) through its own state's
// call context; the city is a copy the script owns and may keep.
ForecastCompletion ScriptCallback(const LuaFunction& callback) {
  // Captured by value, so the completion does not depend on the LuaFunction parameter, which ends
  // when BeginGetForecast returns.
  return [callback](bool failed, const City& city) {
    LuaCallContext* calls = lua_getawesomedata(callback.GetState());
    // The call is skipped without a trace when the state has no call context, the function is no
    // longer alive, or the stack cannot grow by three slots (function, flag, city).
    if (calls == nullptr || !callback.IsAlive() || !lua_checkstack(calls->state, 3)) return;
    zentrix::Push(*calls, callback);
    lua_pushboolean(calls->state, failed ? 1 : 0);
    // A heap copy handed to the script as owned, so the script may keep it after the completion's
    // city is gone.
    velora::swig::PushOwned(calls->state, new City(city));
    // Two arguments and no results expected.
    zentrix::Call(*calls, 2, 0);
  };
}

void BeginGetForecast(AccuWeather& weather, const City& city, bool force, LuaFunction callback) {
  // For a cached forecast or a refused download, the script's function may run before this
  // returns.
  weather.BeginGetForecast(city, force, ScriptCallback(callback));
}

boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCities(AccuWeather& weather, Velora::string text) {
  // The script's two-argument form, which searches with the default limit of 15 rows.
  return weather.SearchCities(text, AccuWeather::kDefaultSearchLimit);
}

boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCitiesLimited(AccuWeather& weather, Velora::string text,
                                                                      int32_t limit) {
  return weather.SearchCities(text, limit);
}

// The number after the country is read and has no use.
boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCitiesInCountryNumbered(AccuWeather& weather,
                                                                                Velora::string text,
                                                                                Velora::string country, int32_t) {
  // The trailing number is dropped; the search is the same as the three-argument form.
  return weather.SearchCitiesInCountry(text, country);
}

}  // namespace

void DeclareAccuWeather(velora::swig::Module& m) {
  // Argument counts include the object. 2 (object and text) uses the default limit of 15, and 3
  // passes the script's limit.
  constexpr lua_CFunction kSearch = Overload<"AccuWeather_SearchCities",
                                             Case<2, ErrorsStayInScript<Function<&SearchCities>>>,
                                             Case<3, ErrorsStayInScript<Function<&SearchCitiesLimited>>>>;
  // 3 arguments call the member directly, and 4 accept an extra trailing number that is ignored.
  constexpr lua_CFunction kSearchInCountry =
      Overload<"AccuWeather_SearchCitiesInCountry",
               Case<3, ErrorsStayInScript<velora::swig::Method<&AccuWeather::SearchCitiesInCountry>>>,
               Case<4, ErrorsStayInScript<Function<&SearchCitiesInCountryNumbered>>>>;
  // Both searches are registered through the overload tables above rather than as single methods,
  // so a script may call them with either argument count.
  m.Class<AccuWeather>("AccuWeather", "Velora::Services::Weather::AccuWeather")
      .Constructor<Velora::Log::ScopedLogPtr, boost::intrusive_ptr<Store>>()
      .Method("BeginGetForecast", ErrorsStayInScript<Function<&BeginGetForecast>>)
      .Method("GetForecast", ErrorsStayInScript<velora::swig::Method<&AccuWeather::GetForecast>>)
      .Method("ClearCache", ErrorsStayInScript<velora::swig::Method<&AccuWeather::ClearCache>>)
      .Method("SearchCities", kSearch)
      .Method("SearchCitiesInCountry", kSearchInCountry)
      .Method("GetCountryList", ErrorsStayInScript<velora::swig::Method<&AccuWeather::GetCountryList>>)
      .Method("SearchCountries", ErrorsStayInScript<velora::swig::Method<&AccuWeather::SearchCountries>>)
      .Method("GetCityFromCode", ErrorsStayInScript<velora::swig::Method<&AccuWeather::GetCityFromCode>>)
      .Method<&AccuWeather::DownloadAllowed>("DownloadAllowed")
      .Method<&AccuWeather::DownloadWhenRoaming>("DownloadWhenRoaming")
      .Method<&AccuWeather::IsRoaming>("IsRoaming")
      .Method<&AccuWeather::CancelAllRequests>("CancelAllRequests")
      .Method<&AccuWeather::SetLetterSearchInfo>("SetLetterSearchInfo")
      .Method<&AccuWeather::GetCountryLetterIndex>("GetCountryLetterIndex")
      .Method<&AccuWeather::GetCityLetterIndex>("GetCityLetterIndex")
      .Method<&AccuWeather::GetFocusIndex>("GetFocusIndex")
      .Attribute<&AccuWeather::GetFocusIndex>("FocusIndex");
}

}  // namespace Velora::Services::Weather::bindings
