// A city's forecast download against the loopback weather server: how many
// requests each kind of answer costs, what the city's download state goes
// through and what the script's callback hears, under the download policy.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velora::testing
