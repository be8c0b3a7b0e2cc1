// A Lua state with "weather_svc" opened and a weather object `weather` made
// by the script over the test's store (global `store`), on a fresh device
// root with the sample's cities database open and the test's thread as the
// UI thread.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ce/files/paths.h"
#include "services/common/store/store.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_database.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/internet/weather/swig/weather_script_module.h"
#include "services/net/http/http_client.h"
#include "services/weather/forecast_cache.h"
#include "swig/runtime/binding_types.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace velora::testing {

// Each test gets the sample's cities database copied into its device root, the cities connection
// opened and a weather object made by the script itself, so calls go through the bindings.
class WeatherScriptTest : public UiDispatcherTest {
 protected:
  void SetUp() override {
    UiDispatcherTest::SetUp();
    const std::filesystem::path cities = *ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db");
    std::filesystem::create_directories(cities.parent_path());
    // With default options copy_file fails if the target exists; each test's fresh device root
    // keeps it absent.
    std::filesystem::copy_file(std::filesystem::path(VELORA_BIN_DIR) / ".." / "sample" /
                                   "device/fs/Program Files/Velora/zeq/databases/cities.db",
                               cities);
    Velora::Services::CitiesDatabase::CitiesDatabase().Open();
    Velora::Services::Weather::ForecastCache::GetDatabasePath();
    store_ = new Velora::Services::Store;
    luaopen_weather_svc(script_.L);
    // The store goes to Lua as a counted reference under the global name store, then the stack is
    // emptied before the script runs.
    velora::swig::PushCounted(script_.L, store_.get());
    lua_setglobal(script_.L, "store");
    lua_settop(script_.L, 0);
    script_.Run("weather = AccuWeather(nil, store)");
  }

  void TearDown() override {
    // The Lua state closes first, so objects the script held are released while the download
    // thread, HTTP client and cities connection they use still exist.
    script_.Close();
    Velora::Services::Weather::AccuWeatherDownloadThread::ReleaseInstance();
    Velora::Services::HTTP::WinInetHTTPClient::ReleaseInstance();
    Velora::Services::CitiesDatabase::ReleaseCitiesConnection();
    store_.reset();
    UiDispatcherTest::TearDown();
  }

  Velora::Services::Weather::ForecastCache& Cache() {
    return *Velora::Services::Weather::AccuWeatherDownloadThread::Instance().GetCache();
  }

  // Declared first, the device root is destroyed last, after the store and the Lua state.
  TempDeviceRoot device_;
  boost::intrusive_ptr<Velora::Services::Store> store_;
  LuaScript script_;
};

}  // namespace velora::testing
