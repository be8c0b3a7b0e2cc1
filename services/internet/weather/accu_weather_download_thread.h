// The one forecast downloader of the process, shared by every weather
// service object: it turns a city into a request to the weather server,
// retries empty or unreadable answers, stores what it read in the forecast
// cache and publishes each city's download state in the store, whose change
// events tell the waiting weather objects. Despite its name it runs no
// thread: it lives on the UI thread, where the HTTP client reports. It
// embeds a connection manager of its own, as every network owner does, but
// never asks it for a connection: the HTTP client brings up its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/log/log.h"
#include "foundation/strings/bstring.h"
#include "services/common/store/store.h"
#include "services/internet/weather/download_state.h"
#include "services/net/connection_manager.h"
#include "services/net/http/http_client.h"
#include "services/net/http/memory_web_request.h"
#include "services/net/http/request_info.h"
#include "services/weather/city.h"
#include "services/weather/forecast_cache.h"

namespace Velora::Services::Weather {

// One request in flight.
struct PendingDownload {
  // Attempts made after the first.
  int32_t retryCount = 0;
  boost::intrusive_ptr<HTTP::MemoryWebRequest> request;
  CitiesDatabase::City city;
};

class AccuWeatherDownloadThread {
 public:
  // An empty or unreadable answer is asked for again this many times.
  static constexpr int32_t kMaxRetries = 3;
  // A forecast is a few kilobytes: a longer answer fails its request rather
  // than being read for as long as the server sends.
  static constexpr size_t kMaxForecastBytes = 1 << 20;

  // Made on first use, on the UI thread.
  static AccuWeatherDownloadThread& Instance();
  // The program's tear-down: requests in flight are cancelled without a
  // callback. A later Instance makes a new object.
  static void ReleaseInstance();

  AccuWeatherDownloadThread();
  ~AccuWeatherDownloadThread();
  AccuWeatherDownloadThread(const AccuWeatherDownloadThread&) = delete;
  AccuWeatherDownloadThread& operator=(const AccuWeatherDownloadThread&) = delete;

  // The channel and store of the weather object made last.
  void SetLog(Velora::Log::ScopedLogPtr log);
  void SetStore(boost::intrusive_ptr<Store> store);

  // Reads the address template again and opens the cache when it is not.
  void Prepare();
  ForecastCachePtr GetCache() const { return m_cache; }

  // Starts the city's download unless one is queued or under way.
  void QueueDownload(const CitiesDatabase::City& city);
  // The status callback of every request: never throws.
  void OnRequestStatus(HTTP::RequestID id, HTTP::Status::Value status);
  // Cancels the requests in flight for these codes, without a callback.
  void CancelDownloads(const std::vector<Velora::string>& codes);

  int32_t GetDownloadStatus(const CitiesDatabase::City& city);
  // Fires the value's change event before it returns.
  void SetDownloadStatus(const Velora::string& code, int32_t value);

  size_t InFlightCount() const { return m_downloads.size(); }
  // The bound of each request's whole answer (120 s): a server that sends
  // a byte now and then is never silent for the receive time-out, and the
  // city would stay downloading. Past it the city fails as for any failed
  // request, without a retry. Tests shorten it.
  void SetAnswerDeadline(uint32_t milliseconds) { m_answerDeadlineMs = milliseconds; }

 private:
  // Makes and begins a request for the city with this retry count; false
  // (state Failed) when the template has no place for the code.
  bool BeginRequest(const CitiesDatabase::City& city, int32_t retryCount);
  void Completed(const PendingDownload& record);
  // Stores the answer's forecast; throws what reading or storing throws.
  void StoreForecast(const PendingDownload& record, const HTTP::MemoryResponseStream& body);
  // Another attempt, or Failed after the last one.
  void Retry(const PendingDownload& record, const char16_t* errorText);
  void LogDownloadError(const char16_t* errorText, const CitiesDatabase::City& city);

  boost::intrusive_ptr<Store> m_store;
  Velora::Log::ScopedLogPtr m_log;
  ConnectionManager m_connections;
  ForecastCachePtr m_cache;
  Velora::string m_template;
  boost::intrusive_ptr<HTTP::WinInetHTTPClient> m_client;
  std::map<HTTP::RequestID, PendingDownload> m_downloads;
  uint32_t m_answerDeadlineMs = HTTP::kSmallAnswerDeadlineMs;
};

}  // namespace Velora::Services::Weather
