#include "application/program/program_globals.h"

#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "application/app/application.h"
#include "application/shell/window_procedure.h"
#include "application/shell_service/shell.h"
#include "foundation/base/exit_handlers.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/timer.h"
#include "foundation/url/url.h"
#include "operators/corrak/corrak_http_client.h"
#include "operators/stocks/kstl_stock.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "services/common/async/image_loader.h"
#include "services/common/shell_navigation.h"
#include "services/contacts/poom_database.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/weather/accu_weather.h"
#include "services/internet/weather/accu_weather_download_thread.h"
#include "services/launcher/icon_loader.h"
#include "services/media/library/song_tables.h"
#include "services/media/music_browse_stack.h"
#include "services/media/music_config.h"
#include "services/media/player/music_player.h"
#include "services/net/http/http_client.h"
#include "services/weather/forecast_cache.h"

namespace Velora::Program {
namespace {

// Started before WinMain; nothing posts to it or reads it, so where its
// thread or memory cannot be had it is left null and the start goes on.
std::shared_ptr<CWorkerThread> g_workerThread;

void StartWorkerThread() {
  try {
    auto worker = std::make_shared<CWorkerThread>();
    worker->Start();
    g_workerThread = std::move(worker);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}
void StopWorkerThread() { g_workerThread.reset(); }

void DeleteSurvivingApplication() { Application::DestroyInstance(); }

// The forecast cache's path, kept until exit; taking it makes the cache's
// folder, so that the first forecast finds it.
Velora::string g_forecastCachePath;

void TakeForecastCachePath() { g_forecastCachePath = Services::Weather::ForecastCache::GetDatabasePath(); }
void ReleaseForecastCachePath() { g_forecastCachePath = Velora::string(); }

// The shell service's OnNavigateTo and its navigation, which the services
// below the shell open places through, come and go together.
void MakeShellNavigation() {
  Services::CreateOnNavigateToEvent();
  Services::SetLocationNavigator(&Services::Shell::NavigateTo);
}
void DestroyShellNavigation() {
  Services::SetLocationNavigator(nullptr);
  Services::DestroyOnNavigateToEvent();
}

constexpr ExitTurn kReversed = ExitTurn::kReversed;

constexpr GlobalStep kSteps[] = {
    {2, "module URL", nullptr, &zentrix::URL::ReleaseCurrentModuleUrl, kReversed},
    {3, "application", nullptr, &DeleteSurvivingApplication, ExitTurn::kFirst},
    {4, "last test command line", nullptr, &ReleaseLastTestCommandLine, kReversed},
    // The music screen's singletons, made on first use. The player's
    // notifications close here; its back end ends on its own.
    {5, "music player", nullptr, &Services::Melvane::MusicPlayer::DestroyInstance, kReversed},
    {6, "music browse stack", nullptr, &Services::Melvane::MusicBrowseStack::DestroyInstance, kReversed},
    {7, "music settings", nullptr, &Services::Melvane::MusicConfig::DestroyInstance, kReversed},
    {8, "worker thread", &StartWorkerThread, &StopWorkerThread, kReversed},
    // The application's destructor normally let go of the weather download
    // thread, both HTTP clients and the stock service; these steps then find
    // nothing.
    {12, "weather download thread", nullptr, &Services::Weather::AccuWeatherDownloadThread::ReleaseInstance, kReversed},
    {13, "forecast cache path", &TakeForecastCachePath, &ReleaseForecastCachePath, kReversed},
    {14, "city cache map", nullptr, &Services::Weather::AccuWeather::ReleaseCityCache, kReversed},
    // The shared connection of the cities database, opened by the launch;
    // the file closes when the last query result lets it go too.
    {15, "cities database holder", nullptr, &Services::CitiesDatabase::ReleaseCitiesConnection, kReversed},
    {16, "HTTP client", nullptr, &Services::HTTP::WinInetHTTPClient::ReleaseInstance, kReversed},
    // The application's destructor normally removed the contacts store; one
    // still alive at exit (a start-up that never built the application) goes.
    {17, "contacts store", nullptr, &services::contacts::PoomDatabase::DestroyInstance, kReversed},
    // Made with the first frame; its thread posts to the dispatcher, so it
    // stops before the dispatcher registry goes.
    {19, "icon loader", nullptr, &Zeq::Services::Launcher::IconLoader::Shutdown, ExitTurn::kEarly},
    {20, "operator HTTP client", nullptr, &Services::HTTP::CCorrakHTTPClient::ReleaseInstance, kReversed},
    // Made on first use; its workers post to the dispatcher, so the pool
    // stops before the dispatcher registry goes.
    {21, "image worker pool", nullptr, &IO::ImageLoader::Shutdown, ExitTurn::kEarly},
    {22, "stock service", nullptr, &Services::KSTL_deep::KSTLStock::DestroyInstance, kReversed},
    {28, "dispatcher registry", nullptr, &Dispatcher::ClearInstances, kReversed},
    {29, "timer map", &zentrix::timer::CreateTimerMap, &zentrix::timer::DestroyTimerMap, kReversed},
    {30, "shell channel", nullptr, &Services::Shell::ReleaseLog, kReversed},
    {31, "OnNavigateTo", &MakeShellNavigation, &DestroyShellNavigation, kReversed},
    // Made on the UI thread at first use, once the dispatcher and the
    // registry exist; at exit the notification closes and the volume is
    // unmounted.
    {33, "music tables", nullptr, &Services::Melvane::SongTables::Shutdown, kReversed},
};

// Registered steps, in registration order; the UI thread's alone.
std::vector<const GlobalStep*>& Registered() {
  static std::vector<const GlobalStep*> registered;
  return registered;
}

void Trace(const char* what, const GlobalStep& step) {
  ce::WriteDebugText(
      ce::Utf8ToUtf16(std::string("globals - ") + what + std::to_string(step.number) + " " + step.name + "\n"));
}

void Release(const GlobalStep& step) {
  Trace("exit ", step);
  step.release();
}

void AnnounceRunTimeHandler(const ExitHandler& handler) {
  ce::WriteDebugText(ce::Utf8ToUtf16(std::string("globals - exit ") + handler.name + "\n"));
}

// The registered steps of one turn, in registration order.
std::vector<const GlobalStep*> OfTurn(const std::vector<const GlobalStep*>& steps, ExitTurn turn) {
  std::vector<const GlobalStep*> chosen;
  for (const GlobalStep* step : steps) {
    if (step->turn == turn) chosen.push_back(step);
  }
  return chosen;
}

}  // namespace

std::span<const GlobalStep> ProgramGlobals() { return kSteps; }

void InitialiseGlobals(std::span<const GlobalStep> steps) {
  for (const GlobalStep& step : steps) {
    Trace("", step);
    if (step.initialise != nullptr) step.initialise();
    Registered().push_back(&step);
  }
}

void ReleaseGlobals() {
  std::vector<const GlobalStep*> registered;
  registered.swap(Registered());
  for (const GlobalStep* step : OfTurn(registered, ExitTurn::kFirst)) Release(*step);
  RunExitHandlers(&AnnounceRunTimeHandler);
  for (const GlobalStep* step : OfTurn(registered, ExitTurn::kEarly)) Release(*step);
  const std::vector<const GlobalStep*> reversed = OfTurn(registered, ExitTurn::kReversed);
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) Release(**it);
}

}  // namespace Velora::Program
