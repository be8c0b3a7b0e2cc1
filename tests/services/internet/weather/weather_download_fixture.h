// Weather objects on a fresh device root with the test's thread as the UI
// thread, their forecast requests going to a loopback weather server through
// "Weather.ServerURLOverride". The server answers from a script of answers
// (the last one repeats) and records every request target; its route can
// hold answers behind a gate. What the download state of a city went
// through and what the callbacks heard are recorded too.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/text.h"
#include "services/common/store/store.h"
#include "services/internet/weather/accu_weather.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/net/http/http_client.h"
#include "services/weather/forecast_cache.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/loopback_http_server.h"

namespace velora::testing {

namespace Weather = Velora::Services::Weather;
using Velora::Services::CitiesDatabase::City;
using Weather::AccuWeather;
using Weather::AccuWeatherDownloadThread;

// One answer of the server.
struct Answer {
  int status = 200;
  std::string body;
};

// A forecast the reader takes: current conditions and one day.
inline const std::string kValidForecast =
    "<weather><current><temp c=\"21\" f=\"70\"/><condition icon=\"3\">Partly Sunny</condition></current>"
    "<forecast><day><date>12/14/2026</date><name>Today</name><condition icon=\"1\">Sunny</condition>"
    "<winddir direction=\"NW\"/><windspd kph=\"10\" mph=\"6\"/></day></forecast></weather>";
inline const Answer kValid{200, kValidForecast};
inline const Answer kEmpty{200, ""};
inline const Answer kNotFound{404, "missing"};
inline const Answer kBadXml{200, "<weather><current>"};

inline constexpr char kAccessCode[] = "S3cretAc";

// What one request's callback heard.
struct Heard {
  bool failed;
  std::u16string code;
  bool operator==(const Heard&) const = default;
  friend void PrintTo(const Heard& heard, std::ostream* os) {
    *os << (heard.failed ? "failed " : "ok ") << ce::Utf16ToUtf8(heard.code);
  }
};

class WeatherDownloadTest : public UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    Weather::ForecastCache::GetDatabasePath();
    store_ = new Velora::Services::Store;
    server_ = std::make_unique<LoopbackHttpServer>();
    server_->server().Get("/forecast", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer = kValid;
      {
        std::unique_lock lock(mutex_);
        targets_.push_back(request.target);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        if (!answers_.empty()) answer = answers_[std::min(targets_.size(), answers_.size()) - 1];
      }
      response.status = answer.status;
      response.set_content(answer.body, "text/xml");
    });
    server_->server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("file body", "text/plain");
    });
    server_->Start();
    SetOverride("http://127.0.0.1:" + std::to_string(server_->port()) + "/forecast?locCode=%ls&ac=" + kAccessCode +
                "&version=1");
  }

  void TearDown() override {
    weathers_.clear();
    AccuWeatherDownloadThread::ReleaseInstance();
    Velora::Services::HTTP::WinInetHTTPClient::ReleaseInstance();
    Release();
    server_.reset();
    store_.reset();
    UiDispatcherTest::TearDown();
  }

  int Port() const { return server_->port(); }

  void SetOverride(const std::string& address) {
    store_->SetStringValue(Velora::Services::Lifetime_Permanent,
                           u"Weather.ServerURLOverride",
                           Velora::string::__UTF8ToBString(address.c_str()));
  }
  void SetPermanent(const char16_t* name, int32_t value) {
    store_->SetIntValue(Velora::Services::Lifetime_Permanent, name, value);
  }

  AccuWeather& NewWeather() {
    weathers_.push_back(std::make_unique<AccuWeather>(log_.Channel(u"Weather"), store_));
    return *weathers_.back();
  }

  static City MakeCity(int64_t id, const char16_t* code) {
    City city;
    city.id = id;
    city.cityName = u"Bern";
    city.accuweatherCode = code;
    return city;
  }

  // Records every value the city's download state takes.
  void WatchState(const City& city) {
    const Velora::string name = Weather::DownloadStateName(city.accuweatherCode);
    store_->GetValueChangedEvent(Velora::Services::Lifetime_Application, name)->Connect(new StateRecorder(*this, name));
  }
  std::vector<int32_t> States() const { return states_; }

  Weather::ForecastCompletion Record() {
    return [this](bool failed, const City& city) {
      heard_.push_back({failed, std::u16string(city.accuweatherCode.view())});
    };
  }

  void Answers(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Handles messages until the server took `count` requests.
  bool WaitForRequests(size_t count) {
    return PumpUntil([&] { return Targets().size() >= count; });
  }
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }

  bool WaitHeard(size_t count) {
    return PumpUntil([&] { return heard_.size() >= count; });
  }

  // Every logged line that holds the text.
  std::vector<std::u16string> LinesWith(const std::u16string& text) {
    std::vector<std::u16string> lines;
    for (const LogLine& line : log_.Lines()) {
      if (line.text.find(text) != std::u16string::npos) lines.push_back(line.text);
    }
    return lines;
  }

  TempDeviceRoot device_;
  LogCapture log_;
  boost::intrusive_ptr<Velora::Services::Store> store_;
  std::vector<std::unique_ptr<AccuWeather>> weathers_;
  std::vector<Heard> heard_;

 private:
  class StateRecorder final : public zentrix::detail::handler_base<void()> {
   public:
    using Base = zentrix::detail::handler_base<void()>;
    StateRecorder(WeatherDownloadTest& test, Velora::string name) : test_(test), name_(std::move(name)) {}
    void Invoke() override {
      test_.states_.push_back(test_.store_->GetIntValue(Velora::Services::Lifetime_Application, name_));
    }
    Base* Clone() const override { return new StateRecorder(test_, name_); }
    int Type() const override { return zentrix::detail::kMemberHandler; }
    bool Equals(const Base& other) const override { return &other == this; }

   private:
    WeatherDownloadTest& test_;
    Velora::string name_;
  };

  std::unique_ptr<LoopbackHttpServer> server_;
  // The server's thread and the test share the answers, the targets taken
  // and the hold.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
  std::vector<std::string> targets_;
  bool held_ = false;
  std::vector<int32_t> states_;
};

}  // namespace velora::testing
