// A city's forecast download against the loopback weather server: how many
// requests each kind of answer costs, what the city's download state goes
// through and what the script's callback hears, under the download policy.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/io/registry_key.h"
#include "tests/services/internet/weather/weather_download_fixture.h"

namespace velora::testing {
namespace {

struct DownloadCase {
  const char* what;
  std::vector<Answer> answers;
  bool force = false;
  bool cached = false;  // the cache holds a forecast of the city
  bool autoDownloadOff = false;
  bool roaming = false;
  bool downloadWhenRoaming = false;
  size_t requests;
  bool failed;
  bool answeredAtOnce;  // the callback ran before BeginGetForecast returned
  std::vector<int32_t> states;
};

const DownloadCase kCases[] = {
    {"a valid answer", {kValid}, false, false, false, false, false, 1, false, false, {1, 2, 3, 0}},
    {"three empty answers then a valid one",
     {kEmpty, kEmpty, kEmpty, kValid},
     false,
     false,
     false,
     false,
     false,
     4,
     false,
     false,
     {1, 2, 3, 0}},
    {"always empty", {kEmpty}, false, false, false, false, false, 4, true, false, {1, 2, 4}},
    {"not found", {kNotFound}, false, false, false, false, false, 1, true, false, {1, 2, 4}},
    {"always malformed", {kBadXml}, false, false, false, false, false, 4, true, false, {1, 2, 4}},
    {"malformed once", {kBadXml, kValid}, false, false, false, false, false, 2, false, false, {1, 2, 3, 0}},
    {"cached", {kValid}, false, true, false, false, false, 0, false, true, {}},
    {"cached but forced", {kValid}, true, true, false, false, false, 1, false, false, {1, 2, 3, 0}},
    {"automatic download off", {kValid}, false, false, true, false, false, 0, true, true, {}},
    {"automatic download off but forced", {kValid}, true, false, true, false, false, 1, false, false, {1, 2, 3, 0}},
    {"roaming", {kValid}, false, false, false, true, false, 0, true, true, {}},
    {"roaming with permission", {kValid}, false, false, false, true, true, 1, false, false, {1, 2, 3, 0}},
    {"roaming with permission but off", {kValid}, false, false, true, true, true, 0, true, true, {}},
    {"roaming but forced", {kValid}, true, false, false, true, false, 1, false, false, {1, 2, 3, 0}},
};

class ForecastDownloadTable : public WeatherDownloadTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(ForecastDownloadTable, RequestsStatesAndTheCallback) {
  const DownloadCase& c = GetParam();
  Answers(c.answers);
  SetPermanent(u"Data.AutoDownloadOff", c.autoDownloadOff ? 1 : 0);
  SetPermanent(u"Data.DownloadWhenRoaming", c.downloadWhenRoaming ? 1 : 0);
  RegistryKey(HKEY_LOCAL_MACHINE, u"System\\State\\Phone").WriteDword(u"Status", c.roaming ? 0x201 : 0x001);
  AccuWeather& weather = NewWeather();
  const City city = MakeCity(7, u"EUR|CH|SZ|BERN");
  if (c.cached) {
    Weather::ForecastInfoPtr info(new Weather::ForecastInfo);
    info->city = city;
    info->lastUpdate = Velora::Services::Time::GetNow();
    Weather::AccuWeatherDownloadThread::Instance().GetCache()->Write(info);
  }
  WatchState(city);

  weather.BeginGetForecast(city, c.force, Record());
  EXPECT_EQ(heard_.size(), c.answeredAtOnce ? 1u : 0u);
  ASSERT_TRUE(WaitHeard(1));
  PumpWaiting();

  EXPECT_EQ(heard_, (std::vector<Heard>{{c.failed, u"EUR|CH|SZ|BERN"}}));
  EXPECT_EQ(Targets().size(), c.requests);
  EXPECT_EQ(States(), c.states);
  EXPECT_EQ(weather.PendingCount(), 0u);
  EXPECT_EQ(AccuWeatherDownloadThread::Instance().InFlightCount(), 0u);
  if (!c.failed && c.requests > 0) {
    const Weather::ForecastInfoPtr forecast = weather.GetForecast(city);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->currentConditions.conditionString, u"Partly Sunny");
    EXPECT_EQ(forecast->city.accuweatherCode, u"EUR|CH|SZ|BERN");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ForecastDownloadTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.what;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST_F(WeatherDownloadTest, TheLastUnreadableAnswerNamesItsKindInTheErrorLine) {
  const struct {
    Answer answer;
    const char16_t* line;
  } cases[] = {
      {kEmpty, u"Error downloading forecast for A1, last WSA error code is "},
      {kBadXml, u"Error downloading forecast for(1) A1, last WSA error code is "},
  };
  for (const auto& c : cases) {
    Answers({c.answer});
    log_.Clear();
    heard_.clear();
    NewWeather().BeginGetForecast(MakeCity(1, u"A1"), true, Record());
    ASSERT_TRUE(WaitHeard(1));
    EXPECT_EQ(LinesWith(u"Error downloading").size(), 1u) << ce::Utf16ToUtf8(c.line);
    EXPECT_EQ(LinesWith(c.line).size(), 1u) << ce::Utf16ToUtf8(c.line);
  }
}

// Weather servers that answer 200 and never end the body: one that sends
// without pause fails on the forecast's cap, one that trickles a byte every
// 20 ms (never silent for the receive time-out, it would hold the city for
// days) on the answer's deadline. Either fails the city once, without a
// retry, and a new ask sends a new request.
struct NeverEndingCase {
  const char* name;
  // The body's next piece, as the server's content provider writes it.
  bool (*write)(httplib::DataSink& sink);
  uint32_t deadlineMs;  // of the whole answer
};

void PrintTo(const NeverEndingCase& c, std::ostream* out) { *out << c.name; }

class NeverEndingForecastTest : public WeatherDownloadTest, public ::testing::WithParamInterface<NeverEndingCase> {
 protected:
  void SetUp() override {
    WeatherDownloadTest::SetUp();
    server_.server().Get("/forecast", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      // Ends only when the client goes away; a type the server sends as it
      // is, since a compressed body would already fail on the stream's cap.
      response.set_chunked_content_provider(
          "application/octet-stream",
          [write = GetParam().write](size_t, httplib::DataSink& sink) { return write(sink); });
    });
    server_.Start();
    SetOverride("http://127.0.0.1:" + std::to_string(server_.port()) + "/forecast?locCode=%ls");
  }

  LoopbackHttpServer server_;
  std::atomic<int> requests_ = 0;
};

TEST_P(NeverEndingForecastTest, FailsTheCityOnceAndTheNextAskGoesOut) {
  const City city = MakeCity(3, u"ENDLESS");
  WatchState(city);
  AccuWeather& weather = NewWeather();
  AccuWeatherDownloadThread::Instance().SetAnswerDeadline(GetParam().deadlineMs);
  weather.BeginGetForecast(city, true, Record());
  ASSERT_TRUE(WaitHeard(1));
  PumpWaiting();
  EXPECT_EQ(heard_, (std::vector<Heard>{{true, u"ENDLESS"}}));
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(requests_, 1) << "no retry";
  EXPECT_EQ(LinesWith(u"Error downloading forecast for ENDLESS, last WSA error code is ").size(), 1u);
  EXPECT_EQ(AccuWeatherDownloadThread::Instance().InFlightCount(), 0u);

  weather.BeginGetForecast(city, true, Record());
  ASSERT_TRUE(WaitHeard(2));
  PumpWaiting();
  EXPECT_EQ(requests_, 2) << "asked again, the city goes out again";
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 4, 1, 2, 4}));
}

INSTANTIATE_TEST_SUITE_P(Answers, NeverEndingForecastTest,
                         ::testing::Values(NeverEndingCase{"WithoutPause",
                                                           [](httplib::DataSink& sink) {
                                                             const std::string piece(4096, ' ');
                                                             return sink.write(piece.data(), piece.size());
                                                           },
                                                           Velora::Services::HTTP::kSmallAnswerDeadlineMs},
                                           NeverEndingCase{"TrickledPastItsDeadline",
                                                           [](httplib::DataSink& sink) {
                                                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                             return sink.write(" ", 1);
                                                           },
                                                           500}),
                         [](const ::testing::TestParamInfo<NeverEndingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velora::testing
