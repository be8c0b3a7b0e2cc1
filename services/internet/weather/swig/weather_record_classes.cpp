/*
 * Registers the weather records, their forecast vector and three enumerations with a script
 * module, so scripts can read and write forecast data. Nearly every record field becomes a
 * read/write attribute through ReadWrite, which pairs the library's field getter with FieldOf's
 * setter. City's 64-bit id and ForecastInfo's lastUpdate go through their own functions instead.
 * DeclareWeatherRecords registers the `__int64` and Time types before the classes whose attributes
 * carry them. DeclareWeatherEnumerations turns each name table into script constants.
 */
#include "services/internet/weather/swig/weather_record_classes.h"

#include <cstdint>
#include <utility>

#include "services/common/time/time.h"
#include "services/weather/forecast_info.h"
#include "services/weather/weather_enums.h"
#include "swig/lists/vector_binding.h"

namespace Velora::Services::Weather::bindings {
namespace {

using CitiesDatabase::City;
using velora::swig::ClassBuilder;
using velora::swig::Function;

// A field the script reads and writes as it is; writing copies the value in.
template <auto Field>
struct FieldOf;
// The partial specialization takes the member pointer apart into its class C and field type T, so
// Write's parameters match the field exactly.
template <class C, class T, T C::*Field>
struct FieldOf<Field> {
  // The value arrives by value and is moved in, so a string or vector field assigned from a script
  // is not copied a second time.
  static void Write(C& object, T value) { object.*Field = std::move(value); }
};

// Kind Dependent: a record read from inside another keeps that one alive.
template <auto Field, class Kind = velora::swig::ByType, class C>
void ReadWrite(ClassBuilder<C>& record, const char* name) {
  // The getter is the binding library's, picked by Kind. The setter is FieldOf's Write, wrapped as
  // a script function.
  record.Attribute(name, velora::swig::FieldGetter<Field, Kind>, Function<&FieldOf<Field>::Write>);
}

// The forecast vector's maximum on the phone; its scripts read 20164.
constexpr int32_t kForecastMaxSize = 82'595'524;

// Argument 1 must be a City. The id goes back as a newly allocated int64_t handed over with
// PushOwned, so the script sees an `__int64` object rather than a Lua number. It returns one
// value.
int ReadCityId(lua_State* L) {
  City* city = velora::swig::ToObject<City>(L, 1);
  if (city == nullptr) velora::swig::InvalidArgument(L, 1);
  velora::swig::PushOwned(L, new int64_t(city->id));
  return 1;
}

// Argument 2 must be an `__int64` object found by ToObject<int64_t>, not a plain Lua number. Its
// value is copied into the City, and no values are returned.
int WriteCityId(lua_State* L) {
  City* city = velora::swig::ToObject<City>(L, 1);
  if (city == nullptr) velora::swig::InvalidArgument(L, 1);
  const int64_t* id = velora::swig::ToObject<int64_t>(L, 2);
  if (id == nullptr) velora::swig::InvalidArgument(L, 2);
  city->id = *id;
  return 0;
}

// Time passes by value both ways, so the script gets a copy, and writing it replaces the record's
// time.
Time ReadLastUpdate(ForecastInfo& info) { return info.lastUpdate; }
void WriteLastUpdate(ForecastInfo& info, Time time) { info.lastUpdate = time; }

// Only id is hand-written; the other six fields go through ReadWrite with the default ByType kind.
void DeclareCity(velora::swig::Module& m) {
  auto city = m.Class<City>("City", "Velora::Services::CitiesDatabase::City");
  city.Attribute("id", ReadCityId, WriteCityId);
  ReadWrite<&City::cityName>(city, "cityName");
  ReadWrite<&City::state>(city, "state");
  ReadWrite<&City::country>(city, "country");
  ReadWrite<&City::accuweatherCode>(city, "accuweatherCode");
  ReadWrite<&City::latitude>(city, "latitude");
  ReadWrite<&City::longitude>(city, "longitude");
}

// Four plain fields, each with the default kind.
void DeclareConditions(velora::swig::Module& m) {
  auto current = m.Class<CurrentConditions>("CurrentConditions", "Velora::Services::Weather::CurrentConditions");
  ReadWrite<&CurrentConditions::condition>(current, "condition");
  ReadWrite<&CurrentConditions::conditionString>(current, "conditionString");
  ReadWrite<&CurrentConditions::temperatureC>(current, "temperatureC");
  ReadWrite<&CurrentConditions::temperatureF>(current, "temperatureF");
}

// Thirteen fields, all with the default kind, among them the enumerated type, condition and
// windDirection.
void DeclarePoint(velora::swig::Module& m) {
  auto point = m.Class<ForecastPoint>("ForecastPoint", "Velora::Services::Weather::ForecastPoint");
  ReadWrite<&ForecastPoint::date>(point, "date");
  ReadWrite<&ForecastPoint::type>(point, "type");
  ReadWrite<&ForecastPoint::dayOfWeek>(point, "dayOfWeek");
  ReadWrite<&ForecastPoint::condition>(point, "condition");
  ReadWrite<&ForecastPoint::conditionString>(point, "conditionString");
  ReadWrite<&ForecastPoint::highC>(point, "highC");
  ReadWrite<&ForecastPoint::highF>(point, "highF");
  ReadWrite<&ForecastPoint::lowC>(point, "lowC");
  ReadWrite<&ForecastPoint::lowF>(point, "lowF");
  ReadWrite<&ForecastPoint::windDirection>(point, "windDirection");
  ReadWrite<&ForecastPoint::windSpeedKPH>(point, "windSpeedKPH");
  ReadWrite<&ForecastPoint::windSpeedMPH>(point, "windSpeedMPH");
  ReadWrite<&ForecastPoint::UVIndex>(point, "UVIndex");
}

// The three nested records use Dependent. lastUpdate goes through the hand-written pair instead.
void DeclareInfo(velora::swig::Module& m) {
  using velora::swig::Dependent;
  auto info = m.Class<ForecastInfo>("ForecastInfo", "Velora::Services::Weather::ForecastInfo");
  info.Attribute("lastUpdate", Function<&ReadLastUpdate>, Function<&WriteLastUpdate>);
  ReadWrite<&ForecastInfo::city, Dependent>(info, "city");
  ReadWrite<&ForecastInfo::currentConditions, Dependent>(info, "currentConditions");
  ReadWrite<&ForecastInfo::forecast, Dependent>(info, "forecast");
}

// Each pair gives a script-visible name and the enumerator it stands for. Enumeration receives the
// table as a span.
constexpr std::pair<const char*, ForecastType::Value> kForecastTypes[] = {
    {"Current", ForecastType::Current},
    {"Day", ForecastType::Day},
    {"Night", ForecastType::Night},
    {"TwentyFourHour", ForecastType::TwentyFourHour},
};

// The script names of the Condition enumerators; a new enumerator needs a row here to be visible
// to scripts.
constexpr std::pair<const char*, Condition::Value> kConditions[] = {
    {"Sunny", Condition::Sunny},
    {"MostlySunny", Condition::MostlySunny},
    {"PartlySunny", Condition::PartlySunny},
    {"IntermittentClouds", Condition::IntermittentClouds},
    {"HazySunshine", Condition::HazySunshine},
    {"MostlyCloudy", Condition::MostlyCloudy},
    {"Cloudy", Condition::Cloudy},
    {"Dreary", Condition::Dreary},
    {"Fog", Condition::Fog},
    {"Showers", Condition::Showers},
    {"MostlyCloudyWithShowers", Condition::MostlyCloudyWithShowers},
    {"PartlySunnyWithShowers", Condition::PartlySunnyWithShowers},
    {"Thunderstorms", Condition::Thunderstorms},
    {"MostlyCloudyWithThunderShowers", Condition::MostlyCloudyWithThunderShowers},
    {"PartlyCloudyWithThunderShowers", Condition::PartlyCloudyWithThunderShowers},
    {"Rain", Condition::Rain},
    {"Flurries", Condition::Flurries},
    {"MostlyCloudyWithFlurries", Condition::MostlyCloudyWithFlurries},
    {"PartlySunnyWithFlurries", Condition::PartlySunnyWithFlurries},
    {"Snow", Condition::Snow},
    {"MostlyCloudyWithSnow", Condition::MostlyCloudyWithSnow},
    {"Ice", Condition::Ice},
    {"Sleet", Condition::Sleet},
    {"FreezingRain", Condition::FreezingRain},
    {"RainAndSnow", Condition::RainAndSnow},
    {"Hot", Condition::Hot},
    {"Cold", Condition::Cold},
    {"Windy", Condition::Windy},
    {"NightClear", Condition::NightClear},
    {"NightMostlyClear", Condition::NightMostlyClear},
    {"NightPartlyCloudy", Condition::NightPartlyCloudy},
    {"NightIntermittentClouds", Condition::NightIntermittentClouds},
    {"NightHazy", Condition::NightHazy},
    {"NightMostlyCloudy", Condition::NightMostlyCloudy},
    {"NightPartlyCloudyWithShowers", Condition::NightPartlyCloudyWithShowers},
    {"NightMostlyCloudyWithShowers", Condition::NightMostlyCloudyWithShowers},
    {"NightPartlyCloudyWithThunderShowers", Condition::NightPartlyCloudyWithThunderShowers},
    {"NightMostlyCloudyWithThunderShowers", Condition::NightMostlyCloudyWithThunderShowers},
    {"NightMostlyCloudyWithFlurries", Condition::NightMostlyCloudyWithFlurries},
    {"NightMostlyCloudyWithMoreFlurries", Condition::NightMostlyCloudyWithMoreFlurries},
};

// The script names of the sixteen compass points.
constexpr std::pair<const char*, CompassDirection::Value> kCompassDirections[] = {
    {"North", CompassDirection::North},
    {"East", CompassDirection::East},
    {"South", CompassDirection::South},
    {"West", CompassDirection::West},
    {"NorthEast", CompassDirection::NorthEast},
    {"SouthEast", CompassDirection::SouthEast},
    {"SouthWest", CompassDirection::SouthWest},
    {"NorthWest", CompassDirection::NorthWest},
    {"NorthNorthEast", CompassDirection::NorthNorthEast},
    {"EastNorthEast", CompassDirection::EastNorthEast},
    {"EastSouthEast", CompassDirection::EastSouthEast},
    {"SouthSouthEast", CompassDirection::SouthSouthEast},
    {"SouthSouthWest", CompassDirection::SouthSouthWest},
    {"WestSouthWest", CompassDirection::WestSouthWest},
    {"WestNorthWest", CompassDirection::WestNorthWest},
    {"NorthNorthWest", CompassDirection::NorthNorthWest},
};

}  // namespace

// The `__int64` and Time types come first, ahead of City's id and ForecastInfo's lastUpdate, which
// use them.
void DeclareWeatherRecords(velora::swig::Module& m) {
  m.Type<int64_t>("__int64");
  m.Type<Time>("Velora::Services::Time");
  DeclareCity(m);
  DeclareConditions(m);
  DeclarePoint(m);
  DeclareInfo(m);
  // The forecast vector's script class, bounded by kForecastMaxSize.
  Velora::bindings::VectorBinding<Forecast, kForecastMaxSize>::Declare(
      m, "vector_forecastpoint", "Velora::Services::Weather::Forecast");
}

// The three enumerations, each declared from its name table.
void DeclareWeatherEnumerations(velora::swig::Module& m) {
  m.Enumeration<ForecastType::Value>(
      "ForecastType", "Velora::Services::Weather::ForecastType", std::span(kForecastTypes));
  m.Enumeration<Condition::Value>("Condition", "Velora::Services::Weather::Condition", std::span(kConditions));
  m.Enumeration<CompassDirection::Value>(
      "CompassDirection", "Velora::Services::Weather::CompassDirection", std::span(kCompassDirections));
}

}  // namespace Velora::Services::Weather::bindings
