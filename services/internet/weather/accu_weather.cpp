/*
 * Fetches city forecasts for scripts on the UI thread. BeginGetForecast answers from the cache, or
 * queues a download on the shared download thread and listens to the store's download-state event
 * for that city. When the state leaves Queued and Downloading, DownloadForecastCallback moves the
 * entry from m_pending to m_notifying and posts NotifyScript under m_ownerId, and NotifyScript
 * calls the script's callback on a later turn. The destructor and CancelAllRequests disconnect the
 * listeners, so that no state change reaches a destroyed object or a cancelled request.
 */
#include "services/internet/weather/accu_weather.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/weather/weather_log.h"

namespace Velora::Services::Weather {
namespace {

using CitiesDatabase::City;

constexpr char16_t kPhoneStateKey[] = u"System\\State\\Phone";
constexpr char16_t kPhoneStatusValue[] = u"Status";
constexpr char16_t kAutoDownloadOff[] = u"Data.AutoDownloadOff";
constexpr char16_t kDownloadWhenRoaming[] = u"Data.DownloadWhenRoaming";

}  // namespace

// entry_ is a raw pointer. The entry is owned by m_pending, and this listener is disconnected
// before the entry leaves that list.
void DownloadEntryListener::Invoke() { entry_->owner->DownloadForecastCallback(entry_); }

AccuWeather::AccuWeather(Velora::Log::ScopedLogPtr log, boost::intrusive_ptr<Store> store)
    : m_log(std::move(log)),
      m_store(std::move(store)),
      m_ownerId(Dispatcher::Instance().NewOwnerId()),
      m_phoneStatus(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kPhoneStateKey), kPhoneStatusValue) {
  VELORA_ASSERT(OnUiThread());
  // With no log, the download thread and the HTTP client are given null loggers.
  const Velora::Log::ScopedLogPtr downloadLog = m_log ? m_log->GetScopedLog(u"WeatherDownloadThread") : nullptr;
  AccuWeatherDownloadThread& downloads = AccuWeatherDownloadThread::Instance();
  downloads.SetLog(downloadLog);
  HTTP::WinInetHTTPClient::Instance()->SetLogger(downloadLog ? downloadLog->GetScopedLog(u"HTTP") : nullptr);
  downloads.SetStore(m_store);
  downloads.Prepare();
  // m_cache may be null, and every cache use below checks for it.
  m_cache = downloads.GetCache();
}

AccuWeather::~AccuWeather() {
  LogWeather(m_log, 0, [](auto& line) { line << u"Destructing weather"; });
  // TryInstance may find no dispatcher. When one exists, this object's posted NotifyScript calls
  // are cancelled.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  // Pending entries stop listening, so a later state change calls nothing on this object.
  for (const std::shared_ptr<DownloadListEntry>& entry : m_pending) Disconnect(entry.get());
  // A cancelled post is dropped only when it reaches the front of the queue,
  // perhaps after the script's state has closed: the callbacks go now.
  for (const std::shared_ptr<DownloadListEntry>& entry : m_notifying) entry->callback = nullptr;
}

zentrix::event<void()>* AccuWeather::StateEvent(const City& city) {
  // With no store there is no event, and callers then skip connecting or disconnecting.
  return m_store ? m_store->GetValueChangedEvent(Lifetime_Application, DownloadStateName(city.accuweatherCode))
                 : nullptr;
}

void AccuWeather::Disconnect(DownloadListEntry* entry) {
  if (zentrix::event<void()>* changed = StateEvent(entry->city)) changed->Disconnect(DownloadEntryListener(entry));
}

void AccuWeather::BeginGetForecast(const City& city, bool force, ForecastCompletion callback) {
  VELORA_ASSERT(OnUiThread());
  LogWeather(m_log, 1, [&](auto& line) { line << u"Beginning async fetch of weather for " << city.cityName; });
  LogWeather(m_log, 0, [](auto& line) { line << u"Checking to see if city's weather data is already downloaded."; });
  // force skips both the cache check and the download rules, and goes straight to the duplicate
  // check.
  if (!force) {
    if (m_cache && m_cache->GetDownloadTime(city) > 0) {
      LogWeather(m_log, 0, [](auto& line) { line << u"Weather data exists in sqlite database."; });
      // false means the data is there. The true below, for a download that is not allowed, is the
      // same flag a failed download reports.
      if (callback) callback(false, city);
      return;
    }
    LogWeather(m_log, 0, [](auto& line) { line << u"Weather does not exist in database."; });
    if (!DownloadAllowed()) {
      if (callback) callback(true, city);
      return;
    }
  }
  // While a city's download is pending, a second request for the same code is dropped, and its
  // callback is never called.
  const bool waiting = std::any_of(m_pending.begin(), m_pending.end(), [&](const auto& entry) {
    return entry->city.accuweatherCode == city.accuweatherCode;
  });
  if (waiting) {
    LogWeather(m_log, 0, [](auto& line) { line << u"WebURL Exists in Download Queue.  Skipping Current Request."; });
    return;
  }
  // The entry holds this object, the callback and the city. The listener below refers to it only
  // by raw pointer.
  auto entry = std::make_shared<DownloadListEntry>(DownloadListEntry{this, std::move(callback), city});
  m_pending.push_back(entry);
  // Connected before the download is queued, so the first state change already finds the listener.
  // Disconnect later passes a listener built on the same entry pointer.
  if (zentrix::event<void()>* changed = StateEvent(city)) changed->Connect(new DownloadEntryListener(entry.get()));
  AccuWeatherDownloadThread::Instance().QueueDownload(city);
}

void AccuWeather::DownloadForecastCallback(DownloadListEntry* entry) {
  if (entry == nullptr) {
    LogWeather(m_log, 3, [](auto& line) { line << u"DownloadForecastCallback - entry is null"; });
    return;
  }
  const int32_t state = AccuWeatherDownloadThread::Instance().GetDownloadStatus(entry->city);
  LogWeather(m_log, 0, [&](auto& line) { line << u"callback for " << entry->city.cityName << u' ' << state; });
  // Queued and Downloading mean the request is still under way. Any other state ends it.
  if (state == DownloadState::Queued || state == DownloadState::Downloading) return;
  const auto found =
      std::find_if(m_pending.begin(), m_pending.end(), [entry](const auto& pending) { return pending.get() == entry; });
  VELORA_ASSERT(found != m_pending.end());
  // This copy keeps the entry alive inside the posted call, whichever list holds it.
  const std::shared_ptr<DownloadListEntry> taken = *found;
  Disconnect(entry);
  // splice moves the node itself. The entry stays in m_notifying until NotifyScript runs, so the
  // destructor can still clear its callback.
  m_notifying.splice(m_notifying.end(), m_pending, found);
  // Only Failed is reported as a failure. Any other final state is reported as not failed.
  const bool failed = state == DownloadState::Failed;
  Dispatcher::Post(m_ownerId, [this, taken, failed] { NotifyScript(taken, failed); });
}

void AccuWeather::NotifyScript(const std::shared_ptr<DownloadListEntry>& entry, bool failed) {
  // Removed before the callback runs, so the destructor no longer finds the entry once it has been
  // handled.
  m_notifying.remove(entry);
  if (entry->callback) entry->callback(failed, entry->city);
}

ForecastInfoPtr AccuWeather::GetForecast(const City& city) {
  LogWeather(m_log, 1, [&](auto& line) { line << u"Getting forecast for " << city.cityName << u" from cache."; });
  return m_cache ? m_cache->Read(city) : nullptr;
}

void AccuWeather::ClearCache(const City& city) {
  if (m_cache) m_cache->Delete(city.id);
}

void AccuWeather::CancelAllRequests() {
  VELORA_ASSERT(OnUiThread());
  LogWeather(m_log, 1, [](auto& line) { line << u"Cancelling all AccuWeather Requests."; });
  AccuWeatherDownloadThread& downloads = AccuWeatherDownloadThread::Instance();
  std::vector<Velora::string> codes;
  for (const std::shared_ptr<DownloadListEntry>& entry : m_pending) codes.push_back(entry->city.accuweatherCode);
  downloads.CancelDownloads(codes);
  // Taken off first, so that the Idle below finds none of them listening.
  std::list<std::shared_ptr<DownloadListEntry>> cancelled = std::move(m_pending);
  // A moved-from list is valid but unspecified, so it is cleared explicitly before reuse.
  m_pending.clear();
  for (const std::shared_ptr<DownloadListEntry>& entry : cancelled) {
    Disconnect(entry.get());
    // The listeners are already disconnected when Idle is set, so no DownloadForecastCallback runs
    // for these entries and their callbacks are dropped uncalled.
    downloads.SetDownloadStatus(entry->city.accuweatherCode, DownloadState::Idle);
  }
}

bool AccuWeather::DownloadAllowed() {
  // AutoDownloadOff at 1 forbids downloads outright. Otherwise DownloadWhenRoaming at 1 allows
  // them anywhere, and only when it is not 1 does the phone's roaming bit decide.
  if (m_store && m_store->GetIntValue(Lifetime_Permanent, kAutoDownloadOff) == 1) return false;
  if (DownloadWhenRoaming()) return true;
  return !IsRoaming();
}

bool AccuWeather::DownloadWhenRoaming() {
  return m_store && m_store->GetIntValue(Lifetime_Permanent, kDownloadWhenRoaming) == 1;
}

bool AccuWeather::IsRoaming() { return (m_phoneStatus.GetValue() & kRoamingBit) != 0; }

}  // namespace Velora::Services::Weather
