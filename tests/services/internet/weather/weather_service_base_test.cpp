// The weather service as its holders reach it through its base, and the
// connection manager that the process's downloader carries for its life.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/sqlite3x/connection.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/windows/windows.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_database.h"
#include "tests/services/internet/weather/weather_download_fixture.h"

namespace velora::testing {
namespace {

// A cities file of two cities, open as start-up opens it.
void OpenTwoCities() {
  const std::filesystem::path file = *ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db");
  std::filesystem::create_directories(file.parent_path());
  {
    sqlite3x::connection db;
    db.open(ce::Utf8ToUtf16(file.string()).c_str());
    db.execute_non_query(
        u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);");
    db.execute_non_query(u"INSERT INTO cities VALUES(7, 'Bern', '', 'Switzerland', 'EUR|CH|SZ|BERN');");
    db.execute_non_query(u"INSERT INTO cities VALUES(8, 'Basel', '', 'Switzerland', 'EUR|CH|SZ|BASEL');");
  }
  Velora::Services::CitiesDatabase::CitiesDatabase().Open();
}

class WeatherServiceBaseTest : public WeatherDownloadTest {
 protected:
  void TearDown() override {
    WeatherDownloadTest::TearDown();
    Velora::Services::CitiesDatabase::ReleaseCitiesConnection();
  }
};

TEST_F(WeatherServiceBaseTest, TheBaseReachesTheSearchTheForecastAndTheWholeEnd) {
  OpenTwoCities();
  std::unique_ptr<Weather::IWeatherService> service = std::make_unique<AccuWeather>(log_.Channel(u"Weather"), store_);
  const City bern = MakeCity(7, u"EUR|CH|SZ|BERN");
  Weather::ForecastInfoPtr info(new Weather::ForecastInfo);
  info->city = bern;
  info->lastUpdate = Velora::Services::Time::GetNow();
  AccuWeatherDownloadThread::Instance().GetCache()->Write(info);

  const auto found = service->SearchCities(u"Bas", 15);
  ASSERT_EQ(found->GetCount(), 1u);
  EXPECT_EQ(found->GetItem(0)->cityName.view(), u"Basel");
  const Weather::ForecastInfoPtr cached = service->GetForecast(bern);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->city.accuweatherCode.view(), u"EUR|CH|SZ|BERN");

  service.reset();
  EXPECT_EQ(LinesWith(u"Destructing weather").size(), 1u);
}

// The hidden status windows of the process's connection managers.
size_t StatusWindows() {
  size_t count = 0;
  EnumWindows(
      [](HWND window, LPARAM counted) -> BOOL {
        char16_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::u16string_view(name) == u"Invisible Connection Status") ++*reinterpret_cast<size_t*>(counted);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST_F(WeatherServiceBaseTest, TheDownloaderCarriesAConnectionManagerForItsLife) {
  // The client's own manager comes first, so that only the downloader's is
  // counted below.
  Velora::Services::HTTP::WinInetHTTPClient::Instance();
  ASSERT_TRUE(PumpUntil([] { return StatusWindows() == 1; }));

  AccuWeatherDownloadThread::Instance();
  ASSERT_TRUE(PumpUntil([] { return StatusWindows() == 2; }));

  AccuWeatherDownloadThread::ReleaseInstance();
  EXPECT_EQ(StatusWindows(), 1u);
}

}  // namespace
}  // namespace velora::testing
