/*
 * Runs the process's single forecast downloader on the UI thread. QueueDownload marks a city
 * Queued, then Downloading, in the store and starts an HTTP request through BeginRequest, recorded
 * in m_downloads under the request's id. Each status callback looks the id up and ignores statuses
 * that are not final. On a final status it removes the record and either stores the parsed
 * forecast through Completed or marks the city Failed. Empty or unreadable bodies go through
 * Retry, which starts a new request with a higher retry count until kMaxRetries. Prepare must run
 * first: without it the template is empty and StoreForecast's cache assertion fails.
 */
#include "services/internet/weather/accu_weather_download_thread.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/last_error.h"
#include "platform/ce/velora_assert.h"
#include "services/common/time/time.h"
#include "services/internet/weather/forecast_address.h"
#include "services/weather/forecast_xml.h"
#include "services/weather/weather_log.h"

namespace Velora::Services::Weather {
namespace {

using CitiesDatabase::City;

// Function-local static holder: Instance fills it on first use and ReleaseInstance resets it,
// which destroys the downloader together with its in-flight records.
std::unique_ptr<AccuWeatherDownloadThread>& Slot() {
  static std::unique_ptr<AccuWeatherDownloadThread> instance;
  return instance;
}

constexpr char16_t kErrorText[] = u"Error downloading forecast for ";
// Used only when a body arrived but could not be parsed or stored; the "(1)" marker is all that
// sets this log line apart from kErrorText.
constexpr char16_t kUnreadableErrorText[] = u"Error downloading forecast for(1) ";

}  // namespace

AccuWeatherDownloadThread& AccuWeatherDownloadThread::Instance() {
  VELORA_ASSERT(OnUiThread());
  std::unique_ptr<AccuWeatherDownloadThread>& instance = Slot();
  if (!instance) instance = std::make_unique<AccuWeatherDownloadThread>();
  return *instance;
}

void AccuWeatherDownloadThread::ReleaseInstance() {
  VELORA_ASSERT(OnUiThread());
  Slot().reset();
}

AccuWeatherDownloadThread::AccuWeatherDownloadThread() : m_client(HTTP::WinInetHTTPClient::Instance()) {}

// The requests of the map go with it; each cancels itself unless it ended.
AccuWeatherDownloadThread::~AccuWeatherDownloadThread() = default;

void AccuWeatherDownloadThread::SetLog(Velora::Log::ScopedLogPtr log) { m_log = std::move(log); }

void AccuWeatherDownloadThread::SetStore(boost::intrusive_ptr<Store> store) { m_store = std::move(store); }

void AccuWeatherDownloadThread::Prepare() {
  const Velora::string override =
      m_store ? m_store->GetStringValue(Lifetime_Permanent, kServerUrlOverride) : Velora::string();
  // An override of length zero counts as absent, so the device template is read instead; if
  // neither exists the template has no "%ls" and every BeginRequest fails the city at once.
  m_template = override.length() != 0 ? override : ReadDeviceTemplate();
  // The cache is opened only once; later Prepare calls only read the template again.
  if (!m_cache) {
    m_cache = new ForecastCache(m_log ? m_log->GetScopedLog(u"AccuWeatherForecastDatabase") : nullptr);
  }
}

int32_t AccuWeatherDownloadThread::GetDownloadStatus(const City& city) {
  // Without a store every city reads as 0 (Idle), so a queue request always goes ahead and no
  // state is published.
  return m_store ? m_store->GetIntValue(Lifetime_Application, DownloadStateName(city.accuweatherCode)) : 0;
}

void AccuWeatherDownloadThread::SetDownloadStatus(const Velora::string& code, int32_t value) {
  if (m_store) m_store->SetIntValue(Lifetime_Application, DownloadStateName(code), value);
}

void AccuWeatherDownloadThread::QueueDownload(const City& city) {
  VELORA_ASSERT(OnUiThread());
  const int32_t state = GetDownloadStatus(city);
  // Queued or Downloading means a request already exists for the city, so later callers wait on
  // the same state change. Idle, Downloaded and Failed all start a new download.
  if (state == DownloadState::Queued || state == DownloadState::Downloading) {
    LogWeather(m_log, 0, [&](auto& line) {
      line << city.cityName << u" already queued or downloading, so not adding to queue.";
    });
    return;
  }
  // Each SetDownloadStatus fires the change event, so listeners see Queued and then Downloading
  // before any request exists.
  SetDownloadStatus(city.accuweatherCode, DownloadState::Queued);
  LogWeather(m_log, 0, [&](auto& line) { line << u"Queued up " << city.cityName << u" for download."; });
  SetDownloadStatus(city.accuweatherCode, DownloadState::Downloading);
  LogWeather(m_log, 0, [&](auto& line) { line << u"doing city " << city.cityName; });
  // The first attempt has retry count 0 and Retry raises it up to kMaxRetries, so one queue call
  // makes at most 4 requests (counts 0, 1, 2, 3).
  BeginRequest(city, 0);
}

bool AccuWeatherDownloadThread::BeginRequest(const City& city, int32_t retryCount) {
  const std::optional<zentrix::WebURL> address = ForecastAddress(m_template, city.accuweatherCode);
  if (!address) {
    // Nothing could be asked for: the city fails at once, and the line says
    // why without the access code.
    LogWeather(m_log, 3, [&](auto& line) {
      line << u"The forecast address has no place for the city's code: " << TemplateForLog(m_template);
    });
    SetDownloadStatus(city.accuweatherCode, DownloadState::Failed);
    return false;
  }
  boost::intrusive_ptr<HTTP::MemoryWebRequest> request(new HTTP::MemoryWebRequest(m_client, *address));
  request->GetRequest()->m_requestInfo.maxBody = kMaxForecastBytes;
  request->GetRequest()->m_requestInfo.answerDeadlineMs = m_answerDeadlineMs;
  const HTTP::RequestID id = request->Begin(
      [this](HTTP::RequestID requestId, HTTP::Status::Value status) { OnRequestStatus(requestId, status); });
  // The map's reference keeps the request alive after the local pointer goes. It is keyed by the
  // id Begin returned, so OnRequestStatus can find the city and retry count.
  m_downloads[id] = PendingDownload{retryCount, std::move(request), city};
  return true;
}

void AccuWeatherDownloadThread::OnRequestStatus(HTTP::RequestID id, HTTP::Status::Value status) {
  VELORA_ASSERT(OnUiThread());
  LogWeather(m_log, 0, [&](auto& line) { line << u"onstatuschange " << id << u' ' << static_cast<int32_t>(status); });
  const auto found = m_downloads.find(id);
  if (found == m_downloads.end()) {
    LogWeather(m_log, 2, [](auto& line) { line << u"Ignoring extraneous status message - this should not happen."; });
    return;
  }
  // The copy keeps the request alive while its own callback runs.
  const PendingDownload record = found->second;
  // Progress statuses leave the record in place; only a final status removes it, so each request's
  // outcome is handled once.
  if (!HTTP::Status::IsFinal(status)) return;
  // Erased before handling, because Completed may start a retry that adds a record of its own, and
  // the finished one must not remain.
  m_downloads.erase(found);
  try {
    if (status == HTTP::Status::Completed) {
      Completed(record);
    } else {
      LogDownloadError(kErrorText, record.city);
      SetDownloadStatus(record.city.accuweatherCode, DownloadState::Failed);
    }
  } catch (...) {
    // A listener of the state or a new request failed: the city is not left
    // waiting, and nothing reaches the client's dispatch.
    LogDownloadError(kErrorText, record.city);
    SetDownloadStatus(record.city.accuweatherCode, DownloadState::Failed);
  }
}

void AccuWeatherDownloadThread::Completed(const PendingDownload& record) {
  const std::shared_ptr<HTTP::MemoryWebResponse> response = record.request->GetResponse();
  // A missing response or any status but 200 fails at once with no retry and no log line; a 404,
  // for example, leaves the city Failed after one attempt.
  if (!response || response->GetHeaders().statusCode != 200) {
    SetDownloadStatus(record.city.accuweatherCode, DownloadState::Failed);
    return;
  }
  const HTTP::MemoryResponseStream& body = *response->GetStream();
  LogWeather(
      m_log, 0, [&](auto& line) { line << u"Size of memory stream: " << static_cast<uint32_t>(body.GetLength()); });
  // An empty 200 body is treated as transient and asked for again.
  if (body.GetLength() == 0) {
    Retry(record, kErrorText);
    return;
  }
  try {
    StoreForecast(record, body);
  } catch (...) {
    // A body that cannot be read or stored counts as an unreadable answer.
    Retry(record, kUnreadableErrorText);
    return;
  }
  // Downloaded is published and then replaced at once by Idle, so listeners get the Downloaded
  // event while a later GetDownloadStatus reads Idle.
  SetDownloadStatus(record.city.accuweatherCode, DownloadState::Downloaded);
  SetDownloadStatus(record.city.accuweatherCode, DownloadState::Idle);
}

void AccuWeatherDownloadThread::StoreForecast(const PendingDownload& record, const HTTP::MemoryResponseStream& body) {
  // Copied into a std::string so the parser, which receives only a pointer, gets a zero-terminated
  // text.
  const std::string text(body.GetBuffer(), body.GetLength());
  const ForecastInfoPtr info = ParseForecast(text.c_str(), m_log);
  // The stored forecast carries the time of download and the requesting city, not whatever the
  // answer might say.
  info->lastUpdate = Time::GetNow();
  info->city = record.city;
  VELORA_ASSERT(m_cache);
  m_cache->Write(info);
}

void AccuWeatherDownloadThread::Retry(const PendingDownload& record, const char16_t* errorText) {
  // With kMaxRetries at 3, a record whose retry count is already 3 ends the city as Failed, logged
  // with the given text.
  if (record.retryCount >= kMaxRetries) {
    LogDownloadError(errorText, record.city);
    SetDownloadStatus(record.city.accuweatherCode, DownloadState::Failed);
    return;
  }
  // The result is ignored: a false return has already set the city Failed.
  BeginRequest(record.city, record.retryCount + 1);
}

void AccuWeatherDownloadThread::LogDownloadError(const char16_t* errorText, const City& city) {
  LogWeather(m_log, 3, [&](auto& line) {
    line << errorText << city.accuweatherCode << u", last WSA error code is " << static_cast<uint32_t>(GetLastError());
  });
}

void AccuWeatherDownloadThread::CancelDownloads(const std::vector<Velora::string>& codes) {
  VELORA_ASSERT(OnUiThread());
  for (auto at = m_downloads.begin(); at != m_downloads.end();) {
    // A linear search of the codes for each record.
    const bool mine = std::find(codes.begin(), codes.end(), at->second.city.accuweatherCode) != codes.end();
    if (!mine) {
      ++at;
      continue;
    }
    // Taken out first: the cancel may end the request's last reference.
    const boost::intrusive_ptr<HTTP::MemoryWebRequest> request = at->second.request;
    const HTTP::RequestID id = at->first;
    // erase returns the next iterator, so the loop goes on without touching the removed record.
    at = m_downloads.erase(at);
    // Cancelled after erasure, so any status the cancel reports finds no record and is dropped as
    // extraneous.
    m_client->CancelRequest(id);
  }
}

}  // namespace Velora::Services::Weather
