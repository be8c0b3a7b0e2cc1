#include "application/program/program_globals.h"

#include <memory>
#include <string>
#include <vector>

#include "application/app/application.h"
#include "application/shell/window_procedure.h"
#include "application/shell_service/shell.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/timer.h"
#include "foundation/url/url.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "services/common/async/image_loader.h"
#include "services/contacts/poom_database.h"
#include "services/internet/cities/cities_connection.h"
#include "services/launcher/icon_loader.h"
#include "services/launcher/launch_manager.h"
#include "services/media/library/song_tables.h"
#include "services/weather/forecast_cache.h"

namespace Velora::Program {
namespace {

// Started before WinMain; nothing posts to it.
std::shared_ptr<CWorkerThread> g_workerThread;

void StartWorkerThread() {
  g_workerThread = std::make_shared<CWorkerThread>();
  g_workerThread->Start();
}
void StopWorkerThread() { g_workerThread.reset(); }

void DeleteSurvivingApplication() { Application::DestroyInstance(); }

// The forecast cache's path, kept until exit; taking it makes the cache's
// folder, so that the first forecast finds it.
Velora::string g_forecastCachePath;

void TakeForecastCachePath() { g_forecastCachePath = Services::Weather::ForecastCache::GetDatabasePath(); }
void ReleaseForecastCachePath() { g_forecastCachePath = Velora::string(); }

constexpr GlobalStep kSteps[] = {
    {2, "module URL", nullptr, &zentrix::URL::ReleaseCurrentModuleUrl, false},
    {3, "application", nullptr, &DeleteSurvivingApplication, true},
    {4, "last test command line", nullptr, &ReleaseLastTestCommandLine, false},
    {8, "worker thread", &StartWorkerThread, &StopWorkerThread, false},
    {13, "forecast cache path", &TakeForecastCachePath, &ReleaseForecastCachePath, false},
    // The shared connection of the cities database, opened by the launch;
    // the file closes when the last query result lets it go too.
    {15, "cities database holder", nullptr, &Services::CitiesDatabase::ReleaseCitiesConnection, false},
    // The application's destructor normally removed the contacts store; one
    // still alive at exit (a start-up that never built the application) goes.
    {17, "contacts store", nullptr, &services::contacts::PoomDatabase::DestroyInstance, false},
    // The launcher's lists, made on first use, end where the platform ends
    // what its owners built on first use: before the other steps, yet after
    // a surviving application, whose scripts still view them, so that the
    // icon loader stops with no list left and before the dispatcher goes.
    {18, "launcher item managers", nullptr, &Zeq::Services::Launcher::EndLaunchManagers, true},
    // Made with the first frame; its thread posts to the dispatcher, so it
    // stops before the dispatcher registry goes.
    {19, "icon loader", nullptr, &Zeq::Services::Launcher::IconLoader::Shutdown, true},
    // Made on first use; its workers post to the dispatcher, so the pool
    // stops before the dispatcher registry goes.
    {21, "image worker pool", nullptr, &IO::ImageLoader::Shutdown, true},
    {28, "dispatcher registry", nullptr, &Dispatcher::ClearInstances, false},
    {29, "timer map", &zentrix::timer::CreateTimerMap, &zentrix::timer::DestroyTimerMap, false},
    {30, "shell channel", nullptr, &Services::Shell::ReleaseLog, false},
    {31, "OnNavigateTo", &Services::Shell::CreateOnNavigateTo, &Services::Shell::DestroyOnNavigateTo, false},
    // Made on the UI thread at first use, once the dispatcher and the
    // registry exist; at exit the notification closes and the volume is
    // unmounted.
    {33, "music tables", nullptr, &Services::Melvane::SongTables::Shutdown, false},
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
  for (const GlobalStep* step : registered) {
    if (step->releasedFirst) Release(*step);
  }
  for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
    if (!(*it)->releasedFirst) Release(**it);
  }
}

}  // namespace Velora::Program
