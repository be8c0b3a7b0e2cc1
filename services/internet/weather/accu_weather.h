// The weather service object that scripts make: a city's forecast from the
// cache or, when there is none (or the script insists), from the process's
// forecast downloader, reported once through the script's callback on a
// later message; and the city search over the cities database. UI thread
// only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/log/log.h"
#include "services/common/store/store.h"
#include "services/internet/cities/cities_database.h"
#include "services/internet/weather/download_list_entry.h"
#include "services/machine_status/registryvalue.h"
#include "services/weather/forecast_cache.h"

namespace Velora::Services::Weather {

// A weather service as its holders reach it through the base: the search
// of all cities and a city's cached forecast. Deleting through the base
// ends the whole service.
class IWeatherService {
 public:
  virtual ~IWeatherService() = default;
  virtual boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCities(const Velora::string& text, int32_t limit) = 0;
  virtual ForecastInfoPtr GetForecast(const CitiesDatabase::City& city) = 0;
};

class AccuWeather : public IWeatherService {
 public:
  // The rows a city search answers when the script names no limit.
  static constexpr int32_t kDefaultSearchLimit = 15;
  // The bit of the phone's "Status" that says it is roaming.
  static constexpr uint32_t kRoamingBit = 0x200;

  // Throws when the forecast cache cannot be made.
  AccuWeather(Velora::Log::ScopedLogPtr log, boost::intrusive_ptr<Store> store);
  // Nobody is told of the downloads it waited for; they go on.
  ~AccuWeather() override;
  AccuWeather(const AccuWeather&) = delete;
  AccuWeather& operator=(const AccuWeather&) = delete;

  // Calls back before it returns for a cached forecast (unless forced) and
  // for a download the policy refuses (unless forced); a second request for
  // a city this object already waits for is dropped without a call.
  void BeginGetForecast(const CitiesDatabase::City& city, bool force, ForecastCompletion callback);
  ForecastInfoPtr GetForecast(const CitiesDatabase::City& city) override;
  void ClearCache(const CitiesDatabase::City& city);
  // Abandons this object's waiting requests and their downloads: their
  // states go to Idle and no callback is made.
  void CancelAllRequests();
  bool DownloadAllowed();
  bool DownloadWhenRoaming();
  bool IsRoaming();

  // The listener of an entry's download state.
  void DownloadForecastCallback(DownloadListEntry* entry);
  // The posted completion: tells the script and lets the entry go.
  void NotifyScript(const std::shared_ptr<DownloadListEntry>& entry, bool failed);

  // The city search (cities_database.h); null results stand for none. The
  // search of all cities finds those whose name or country begins with the
  // text, wildcards in it being plain characters.
  boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCities(const Velora::string& text, int32_t limit) override;
  boost::intrusive_ptr<CitiesDatabase::QueryResult> SearchCitiesInCountry(const Velora::string& text,
                                                                          const Velora::string& country);
  boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> GetCountryList();
  boost::intrusive_ptr<CitiesDatabase::CountryQueryResult> SearchCountries(const Velora::string& text);
  // From a map the whole process shares and that only its exit step
  // empties; a code the database does not know gives a City of empty texts
  // and id 0.
  CitiesDatabase::City GetCityFromCode(const Velora::string& code);
  // Destroys every entry of that map (the program's exit step). UI thread.
  static void ReleaseCityCache();
  void SetLetterSearchInfo(int32_t count, int32_t first);
  // The entry's low 16 bits; 0 outside the index.
  int32_t GetCountryLetterIndex(int32_t position);
  int32_t GetCityLetterIndex(int32_t position);
  int32_t GetFocusIndex() const { return m_cities.GetFocusIndex(); }

  size_t PendingCount() const { return m_pending.size(); }

 private:
  zentrix::event<void()>* StateEvent(const CitiesDatabase::City& city);
  void Disconnect(DownloadListEntry* entry);

  std::list<std::shared_ptr<DownloadListEntry>> m_pending;
  // Entries whose call is posted and has not run yet.
  std::list<std::shared_ptr<DownloadListEntry>> m_notifying;
  Velora::Log::ScopedLogPtr m_log;
  CitiesDatabase::CitiesDatabase m_cities;
  boost::intrusive_ptr<Store> m_store;
  ForecastCachePtr m_cache;
  const int32_t m_ownerId;
  RegistryValue<uint32_t> m_phoneStatus;
};

}  // namespace Velora::Services::Weather
