// The requests behind the weather objects: one per city however many ask,
// cancelling and destroying while a download runs, and the address a
// city's code and the configured template make.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/io/registry_key.h"
#include "foundation/sqlite3x/connection.h"
#include "platform/ce/files/paths.h"
#include "services/internet/weather/forecast_address.h"
#include "services/net/http/http_file_downloader.h"
#include "tests/services/internet/weather/weather_download_fixture.h"

namespace velora::testing {
namespace {

using Velora::Services::HTTP::FileDownloadStatus;
using Velora::Services::HTTP::HttpFileDownloader;

// The second call is forced and is still dropped: the expectations count one skip line in the log,
// one callback reporting success and one request at the server.
TEST_F(WeatherDownloadTest, ASecondRequestForTheSameCityOnOneObjectIsDroppedWithoutACall) {
  AccuWeather& weather = NewWeather();
  const City city = MakeCity(3, u"C3");
  weather.BeginGetForecast(city, false, Record());
  weather.BeginGetForecast(city, true, Record());
  // The line is checked before any waiting, so the skip is logged inside the second
  // BeginGetForecast call itself.
  EXPECT_EQ(LinesWith(u"WebURL Exists in Download Queue.  Skipping Current Request.").size(), 1u);
  ASSERT_TRUE(WaitHeard(1));
  PumpWaiting();
  EXPECT_EQ(heard_, (std::vector<Heard>{{false, u"C3"}}));
  EXPECT_EQ(Targets().size(), 1u);
}

// Two objects ask for one city: the second ask is not queued again, yet both callbacks run with
// success for a single request at the server.
TEST_F(WeatherDownloadTest, TwoObjectsAskingForOneCityShareOneRequestAndAreBothTold) {
  const City city = MakeCity(3, u"C3");
  NewWeather().BeginGetForecast(city, false, Record());
  NewWeather().BeginGetForecast(city, false, Record());
  ASSERT_TRUE(WaitHeard(2));
  EXPECT_EQ(heard_, (std::vector<Heard>{{false, u"C3"}, {false, u"C3"}}));
  EXPECT_EQ(Targets().size(), 1u);
  EXPECT_EQ(LinesWith(u"Bern already queued or downloading, so not adding to queue.").size(), 1u);
}

TEST_F(WeatherDownloadTest, CancellingEndsTheObjectsDownloadsWithoutACallAndSparesOtherUsersOfTheClient) {
  Hold();
  AccuWeather& weather = NewWeather();
  const City city = MakeCity(3, u"C3");
  WatchState(city);
  weather.BeginGetForecast(city, false, Record());
  // Once the server has the forecast's request, the cancel below meets a download in progress
  // rather than one still queued.
  ASSERT_TRUE(WaitForRequests(1));
  // Behind the held forecast: the client serves one request per server.
  std::filesystem::create_directories(*ce::MapPath(u"\\My Documents"));
  HttpFileDownloader file(zentrix::WebURL(Velora::string::__UTF8ToBString(
                              ("http://127.0.0.1:" + std::to_string(Port()) + "/file").c_str())),
                          zentrix::URL(u"\\My Documents\\file.txt"));
  std::vector<FileDownloadStatus> outcomes;
  struct Outcome {
    std::vector<FileDownloadStatus>* outcomes;
    void Take(HttpFileDownloader*, FileDownloadStatus status, LuaFunction) { outcomes->push_back(status); }
  } outcome{&outcomes};
  file.OnCompletion.Connect(&outcome, &Outcome::Take);
  file.StartDownload();

  // Checked without pumping: the cancel takes the state from 2 back to 0 and empties the in-flight
  // count before it returns.
  weather.CancelAllRequests();
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(AccuWeatherDownloadThread::Instance().InFlightCount(), 0u);
  // The file's download is the sentinel: it could start only once the
  // forecast's request was gone.
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes, std::vector<FileDownloadStatus>{Velora::Services::HTTP::FileDownloadStatus_Success});
  PumpWaiting();
  // After the posted work runs, the cancelled object has heard nothing and holds no pending
  // request.
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(weather.PendingCount(), 0u);
}

TEST_F(WeatherDownloadTest, CancellingLeavesTheDownloadsOfAnotherObjectAlone) {
  AccuWeather& first = NewWeather();
  AccuWeather& second = NewWeather();
  Hold();
  first.BeginGetForecast(MakeCity(1, u"C1"), false, Record());
  ASSERT_TRUE(WaitForRequests(1));
  // C2 is asked while C1's request is held, so it waits behind it in the client, and cancelling
  // the first object must leave it queued.
  second.BeginGetForecast(MakeCity(2, u"C2"), false, Record());
  first.CancelAllRequests();
  Release();
  ASSERT_TRUE(WaitHeard(1));
  PumpWaiting();
  EXPECT_EQ(heard_, (std::vector<Heard>{{false, u"C2"}}));
  // There are two targets because C1's request had reached the server before the cancel and C2's
  // went out after the release.
  EXPECT_EQ(Targets().size(), 2u);
}

TEST_F(WeatherDownloadTest, AnObjectDestroyedWhileItsDownloadRunsIsNeverCalled) {
  Hold();
  const City city = MakeCity(3, u"C3");
  WatchState(city);
  NewWeather().BeginGetForecast(city, false, Record());
  ASSERT_TRUE(WaitForRequests(1));
  // This destroys every weather object the fixture made while the request is still held.
  weathers_.clear();
  Release();
  // The download goes on and is stored; nobody is told.
  ASSERT_TRUE(PumpUntil([&] { return States().size() == 4; }));
  PumpWaiting();
  // 1, 2, 3, 0 is the full run of a successful download, the same as for an object that still
  // exists.
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_TRUE(heard_.empty());
}

TEST_F(WeatherDownloadTest, AnObjectDestroyedAfterTheDownloadEndedButBeforeItsCallIsNeverCalled) {
  const City city = MakeCity(3, u"C3");
  WatchState(city);
  NewWeather().BeginGetForecast(city, false, Record());
  // The state reaches Idle inside the request's handling; the call is posted.
  ASSERT_TRUE(PumpUntil([&] { return States().size() == 4; }));
  // Destroying here, after state 0 but before PumpWaiting, leaves the posted call to find its
  // object gone.
  weathers_.clear();
  PumpWaiting();
  EXPECT_TRUE(heard_.empty());
}

TEST_F(WeatherDownloadTest, TheCodeReachesTheServerPercentEncoded) {
  const struct {
    const char16_t* code;
    const char* sent;
  } cases[] = {
      {u"A&B %n", "locCode=A%26B%20%25n"},
      {u"EUR|CH|Zürich", "locCode=EUR%7CCH%7CZ%C3%BCrich"},
      {u"x=y#z", "locCode=x%3Dy%23z"},
  };
  AccuWeather& weather = NewWeather();
  for (const auto& c : cases) {
    heard_.clear();
    weather.BeginGetForecast(MakeCity(1, c.code), true, Record());
    ASSERT_TRUE(WaitHeard(1));
    // Each case traces its own encoding: '&' becomes %26, a space %20, '%' itself %25, and ü goes
    // out as its two UTF-8 bytes %C3%BC.
    EXPECT_NE(Targets().back().find(c.sent), std::string::npos) << Targets().back();
  }
}

TEST_F(WeatherDownloadTest, OnlyTheFirstCodeMarkIsReplacedAndOtherPercentSignsStayText) {
  // Besides the bare %ls, the template carries %25ls and %d; only the bare mark takes the code,
  // and the expectation shows the other two sent as written.
  SetOverride("http://127.0.0.1:" + std::to_string(Port()) + "/forecast?locCode=%ls&tag=%25ls%d&ac=" + kAccessCode);
  NewWeather().BeginGetForecast(MakeCity(1, u"Q"), true, Record());
  ASSERT_TRUE(WaitHeard(1));
  EXPECT_NE(Targets().back().find("locCode=Q&tag=%25ls%d"), std::string::npos) << Targets().back();
}

TEST_F(WeatherDownloadTest, ATemplateWithoutACodeMarkRequestsNothingAndFailsTheCity) {
  // There is no %ls in the template, so the city's code has nowhere to go.
  SetOverride("http://127.0.0.1:" + std::to_string(Port()) + "/forecast?loc=x&ac=" + kAccessCode);
  const City city = MakeCity(3, u"C3");
  WatchState(city);
  NewWeather().BeginGetForecast(city, false, Record());
  ASSERT_TRUE(WaitHeard(1));
  EXPECT_EQ(heard_, (std::vector<Heard>{{true, u"C3"}}));
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 4}));
  // The city fails before any request: the states run 1, 2, 4 and nothing reaches the server.
  EXPECT_TRUE(Targets().empty());
  const std::vector<std::u16string> lines = LinesWith(u"no place for the city's code");
  ASSERT_EQ(lines.size(), 1u);
  // The logged template shows the access code masked as ac=***.
  EXPECT_NE(lines[0].find(u"ac=***"), std::u16string::npos);
}

TEST_F(WeatherDownloadTest, TheDevicesTemplateServesUnlessTheOverrideIsSet) {
  const std::string device =
      "http://127.0.0.1:" + std::to_string(Port()) + "/forecast?from=device&locCode=%ls&ac=" + kAccessCode;
  // The device's template goes into the registry, but an override is in force at first, so the
  // first request must not come from it.
  RegistryKey(HKEY_LOCAL_MACHINE, Weather::kDeviceWeatherKey)
      .WriteString(Weather::kTemplateValue, Velora::string::__UTF8ToBString(device.c_str()));
  NewWeather().BeginGetForecast(MakeCity(1, u"C1"), true, Record());
  ASSERT_TRUE(WaitHeard(1));
  EXPECT_EQ(Targets().back().find("from=device"), std::string::npos) << Targets().back();
  // An empty override counts as unset, so the device's template now serves.
  SetOverride("");
  NewWeather().BeginGetForecast(MakeCity(2, u"C2"), true, Record());
  ASSERT_TRUE(WaitHeard(2));
  EXPECT_NE(Targets().back().find("from=device"), std::string::npos) << Targets().back();
}

TEST_F(WeatherDownloadTest, NoLogLineShowsTheAccessCode) {
  // An empty first answer forces a second request, so the lines of more than one attempt are
  // checked.
  Answers({kEmpty, kValid});
  NewWeather().BeginGetForecast(MakeCity(1, u"C1"), true, Record());
  ASSERT_TRUE(WaitHeard(1));
  EXPECT_FALSE(LinesWith(u"ac=***").empty());
  EXPECT_EQ(LinesWith(u"S3cretAc"), std::vector<std::u16string>{});
  // The server still receives the code unmasked; only the log hides it.
  EXPECT_NE(Targets().front().find("ac=S3cretAc"), std::string::npos);
}

TEST_F(WeatherDownloadTest, AForecastTheCacheCannotStoreIsAskedForAgainUntilTheLastAttempt) {
  NewWeather();
  // Another program keeps the cache's file locked for writing throughout.
  sqlite3x::connection other;
  other.open(ce::Utf8ToUtf16(ce::MapPath(u"\\Application Data\\Zeq\\databases\\forecast_cache.db")->string()).c_str());
  // BEGIN EXCLUSIVE takes SQLite's exclusive lock on the file, so the cache's writes fail while
  // this connection holds it.
  other.execute_non_query(u"BEGIN EXCLUSIVE;");
  const City city = MakeCity(3, u"C3");
  WatchState(city);
  weathers_.back()->BeginGetForecast(city, true, Record());
  ASSERT_TRUE(WaitHeard(1));
  EXPECT_EQ(heard_, (std::vector<Heard>{{true, u"C3"}}));
  // Four requests, as with an answer that is always empty: a forecast the cache cannot store
  // counts as a failed attempt and is fetched again until the last one.
  EXPECT_EQ(Targets().size(), 4u);
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 4}));
  // Rolling back drops the lock, so the file can be used again after the test.
  other.execute_non_query(u"ROLLBACK;");
}

}  // namespace
}  // namespace velora::testing
