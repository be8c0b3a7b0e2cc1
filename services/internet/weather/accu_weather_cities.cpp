// The city-search face of the weather object.
#include <map>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/weather/accu_weather.h"

namespace Velora::Services::Weather {
namespace {

using CitiesDatabase::City;
using Velora::database::Operator;

// Cities found by code, for the whole run: a code is looked up in the
// database once. The UI thread's alone.
std::map<Velora::string, City>& CitiesByCode() {
  static std::map<Velora::string, City> cities;
  return cities;
}

int32_t LowBits(uint32_t entry) { return static_cast<int32_t>(entry & 0xFFFF); }

}  // namespace

boost::intrusive_ptr<CitiesDatabase::QueryResult> AccuWeather::SearchCities(const Velora::string& text, int32_t limit) {
  auto byCountry = std::make_shared<CitiesDatabase::CityCondition>();
  byCountry->SetCondition(u"country", Operator::Like, CitiesDatabase::LikePrefix(text));
  CitiesDatabase::CityCondition byName;
  byName.SetCondition(u"cityName", Operator::Like, CitiesDatabase::LikePrefix(text));
  byName.Or(byCountry);
  CitiesDatabase::CitySortBy sortBy;
  sortBy.SORTBY(u"id");
  CitiesDatabase::CityLimit rows;
  Velora::string count;
  count.format(u"%i", limit);
  rows.Set(count);
  return boost::dynamic_pointer_cast<CitiesDatabase::QueryResult>(m_cities.Select(&byName, &sortBy, &rows));
}

boost::intrusive_ptr<CitiesDatabase::QueryResult> AccuWeather::SearchCitiesInCountry(const Velora::string& text,
                                                                                     const Velora::string& country) {
  return m_cities.SearchCitiesInCountry(text, country);
}

boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> AccuWeather::GetCountryList() {
  return m_cities.GetCountryList();
}

boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> AccuWeather::SearchCountries(const Velora::string& text) {
  return m_cities.SearchCountries(text);
}

City AccuWeather::GetCityFromCode(const Velora::string& code) {
  std::map<Velora::string, City>& cities = CitiesByCode();
  if (const auto found = cities.find(code); found != cities.end()) return found->second;
  CitiesDatabase::CityCondition byCode;
  byCode.SetCondition(u"accuweatherCode", Operator::Equals, code);
  CitiesDatabase::CityLimit one;
  one.Set(u"1");
  const auto result = m_cities.Select(&byCode, nullptr, &one);
  if (!result || result->GetCount() != 1) return City();
  const City city = *result->GetItem(0);
  cities.emplace(code, city);
  return city;
}

void AccuWeather::ReleaseCityCache() {
  VELORA_ASSERT(OnUiThread());
  CitiesByCode().clear();
}

void AccuWeather::SetLetterSearchInfo(int32_t count, int32_t first) { m_cities.SetLetterSearchInfo(count, first); }

int32_t AccuWeather::GetCountryLetterIndex(int32_t position) {
  return LowBits(m_cities.GetCountryLetterIndex(static_cast<uint32_t>(position)));
}

int32_t AccuWeather::GetCityLetterIndex(int32_t position) {
  const auto at = static_cast<uint32_t>(position);
  if (at >= m_cities.GetCityLetterCount()) return 0;
  NKDbgPrintfW(u"\t[InitCityLetterIndex] - GetCityLetterIndex nLetterOrder: (%d)\r\n", position);
  return LowBits(m_cities.GetCityLetterIndex(at));
}

}  // namespace Velora::Services::Weather
