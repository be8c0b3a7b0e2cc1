// The start-up's warm-up of the cities database: the shared connection is
// opened once here, so that the weather screens find it ready; a phone
// without the file starts all the same and its weather searches fail.
#include "application/app/application.h"
#include "foundation/log/log_stream.h"
#include "foundation/sqlite3x/database_error.h"
#include "services/internet/cities/cities_database.h"

namespace Velora {

void Application::WarmUpCitiesDatabase() {
  Log::ScopedLogPtr log = m_logManager.GetScopedLog(u"veloramain");
  try {
    Services::CitiesDatabase::CitiesDatabase cities;
    cities.Open();
    const uint32_t countries = cities.GetCountryList()->GetCount();
    if (log->IsEnabled(Log::Level::kInfo)) {
      *log->CreateStream(Log::Level::kInfo)
          << u"Cities database: " << countries << u" countries, focus " << cities.GetFocusIndex();
    }
  } catch (const sqlite3x::database_error& error) {
    if (log->IsEnabled(Log::Level::kWarning)) {
      *log->CreateStream(Log::Level::kWarning) << u"Cities database not opened: " << error.what();
    }
  }
}

}  // namespace Velora
