/*
 * Builds the Lua module `weather_svc` once and opens it into each Lua state that asks for it.
 * WeatherModule fills a function-local static Module on its first call. It declares the types from
 * the core module, the AccuWeather class, the weather records, the city lists, the out-parameter
 * bool and the enumerations. luaopen_weather_svc then opens that single module into each state.
 */
#include "services/internet/weather/swig/weather_script_module.h"

#include "foundation/log/log.h"
#include "services/common/out_param_class.h"
#include "services/common/store/store.h"
#include "services/internet/cities/cities_query_result.h"
#include "services/internet/weather/swig/accu_weather_class.h"
#include "services/internet/weather/swig/weather_record_classes.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace {

namespace Weather = Velora::Services::Weather;
namespace Cities = Velora::Services::CitiesDatabase;

// Shared by the three City declarations in DeclareCityLists, so they name one native type.
constexpr char kNativeCity[] = "Velora::Services::CitiesDatabase::City";

void DeclareCityLists(velora::swig::Module& m) {
  // A City read from a search lives inside its result and keeps it alive.
  Velora::bindings::DeclareCollectionAs<Cities::City>(m, "icollection_city", kNativeCity);
  // Both result classes declare ICollection<City> as their base, so scripts use the collection's
  // methods on either.
  m.Class<Cities::QueryResult>("QueryResult", "Velora::Services::CitiesDatabase::QueryResult")
      .Base<Velora::ICollection<Cities::City>>();
  m.Class<Cities::CountryQueryResult>("CountryQueryResult", "Velora::Services::CitiesDatabase::CountryQueryResult")
      .Base<Velora::ICollection<Cities::City>>();
  Velora::bindings::GeneratorBinding<Cities::City>::Declare(m, "City", kNativeCity);
}

velora::swig::Module& WeatherModule() {
  // A static initialized from a lambda: the declarations run once, on the first call, and later
  // calls return the same module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("weather_svc");
    // The constructor's arguments, made by the core module.
    m.Type<Velora::Log::IScopedLog>("Velora::Log::IScopedLog");
    m.Type<Velora::Services::Store>("Velora::Services::Store");
    Weather::bindings::DeclareAccuWeather(m);
    Weather::bindings::DeclareWeatherRecords(m);
    DeclareCityLists(m);
    DeclareOutParamBool(m);
    Weather::bindings::DeclareWeatherEnumerations(m);
    return m;
  }();
  return module;
}

}  // namespace

// Each Lua state opening the module gets the one shared declaration.
int luaopen_weather_svc(lua_State* L) { return WeatherModule().Open(L); }
