// velora-device forecast: the forecast cache as the forecast download fills
// it, so that the weather screens can be tried without a weather server.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "foundation/base/text_exception.h"
#include "foundation/sqlite3x/database_error.h"
#include "services/common/time/time.h"
#include "services/weather/forecast_cache.h"
#include "services/weather/forecast_xml.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/local_time_text.h"
#include "tools/velora-device/phone_messages.h"

namespace velora::device {
namespace {

using Velora::Services::CitiesDatabase::City;
using Velora::Services::Weather::ForecastCache;
using Velora::Services::Weather::ForecastCachePtr;
using Velora::Services::Weather::ForecastInfoPtr;

// Reads the whole word as a signed 64-bit number with from_chars, so "-5" is accepted while "5x",
// " 5" and an overflowing word give nullopt.
std::optional<int64_t> CityId(const std::string& word) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return id;
}

// The cache as the shell opens it: its folder made first, as at start-up.
ForecastCachePtr OpenCache() {
  // Called only for its effect; the path it returns is not kept.
  ForecastCache::GetDatabasePath();
  return ForecastCachePtr(new ForecastCache(nullptr));
}

// A reply is stored only when it parses; both parsers' exception types become the failure line,
// while a database_error from the cache write reaches RunForecast.
int Store(int64_t cityId, const std::string& file, const Velora::Services::Time& downloadTime, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail(err, "cannot read " + file);
  // The download hands the parser its bytes with a terminating zero added.
  const std::string reply{std::istreambuf_iterator<char>(in), {}};
  ForecastInfoPtr info;
  try {
    info = Velora::Services::Weather::ParseForecast(reply.c_str(), nullptr);
  } catch (const Velora::TextException& error) {
    return Fail(err, error.what());
  } catch (const rapidxml::parse_error& error) {
    return Fail(err, error.what());
  }
  // Set after parsing, so the cached forecast carries the given CITYID and the given or current
  // download time.
  info->city.id = cityId;
  info->lastUpdate = downloadTime;
  OpenCache()->Write(info);
  return kExitOk;
}

// Prints one FIELD TAB VALUE line per current field, then one tab-separated line per forecast
// point; text fields pass through OneLine so each stays on its line.
int Show(int64_t cityId, std::ostream& out, std::ostream& err) {
  City city;
  city.id = cityId;
  const ForecastInfoPtr info = OpenCache()->Read(city);
  if (!info) return Fail(err, "no forecast for city " + std::to_string(cityId));
  const auto& current = info->currentConditions;
  out << "downloadTime\t" << FormatTime(info->lastUpdate) << "\n"
      << "condition\t" << current.condition << "\n"
      << "conditionString\t" << OneLine(current.conditionString.view()) << "\n"
      << "temperatureC\t" << current.temperatureC << "\n"
      << "temperatureF\t" << current.temperatureF << "\n";
  for (const auto& point : info->forecast) {
    out << "point\ttype=" << point.type << "\tdayOfWeek=" << OneLine(point.dayOfWeek.view())
        << "\tcondition=" << point.condition << "\tconditionString=" << OneLine(point.conditionString.view())
        << "\thighC=" << point.highC << "\thighF=" << point.highF << "\tlowC=" << point.lowC << "\tlowF=" << point.lowF
        << "\twindDirection=" << point.windDirection << "\twindSpeedKPH=" << point.windSpeedKPH
        << "\twindSpeedMPH=" << point.windSpeedMPH << "\tUVIndex=" << point.UVIndex << "\n";
  }
  return kExitOk;
}

int Delete(int64_t cityId, std::ostream& err) {
  City city;
  city.id = cityId;
  const ForecastCachePtr cache = OpenCache();
  // A read comes first so a missing city is reported, and Delete is called only when one is
  // cached.
  if (!cache->Read(city)) return Fail(err, "no forecast for city " + std::to_string(cityId));
  cache->Delete(cityId);
  return kExitOk;
}

// What a form could not do, for its line when the cache refuses.
std::string Undone(const std::string& form) {
  if (form == "store") return "cannot store the forecast";
  if (form == "delete") return "cannot delete the forecast";
  return "cannot read the forecast cache";
}

int RunForecast(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // CITYID is parsed before the form is checked, so fewer than two words or a bad id is a usage
  // error for every form, and args[0] is read only when at least two words exist.
  const auto cityId = args.size() >= 2 ? CityId(args[1]) : std::nullopt;
  if (!cityId) return UsageError(err, "forecast");
  try {
    // store takes exactly three words, or five with --time as the fourth.
    if (args[0] == "store" && (args.size() == 3 || (args.size() == 5 && args[3] == "--time"))) {
      if (args.size() == 3) return Store(*cityId, args[2], Velora::Services::Time::GetNow(), err);
      // TIME is read as phone local time; one that does not parse gets its own usage line naming
      // the word.
      const auto time = ParseLocalTime(args[4]);
      if (!time) {
        err << "velora-device: a time is YYYY-MM-DDTHH:MM[:SS], not " << args[4] << "\n";
        return kExitUsage;
      }
      return Store(*cityId, args[2], Velora::Services::Time(*time), err);
    }
    if (args[0] == "show" && args.size() == 2) return Show(*cityId, out, err);
    if (args[0] == "delete" && args.size() == 2) return Delete(*cityId, err);
  } catch (const sqlite3x::database_error& error) {
    // A database error in any form is reported with that form's wording and the store's reason.
    return Fail(err, Undone(args[0]) + StoreErrorReason(error.error()));
  }
  // An unknown form, or a wrong word count for a known one, ends here.
  return UsageError(err, "forecast");
}

}  // namespace

// Registers the command by its name, its usage lines and RunForecast as the handler.
const Command kForecastCommand{"forecast",
                               "forecast store CITYID FILE [--time TIME]\tparse FILE as a weather server's reply and\n"
                               "\tstore it for the city (TIME: when it was downloaded, phone local, else now)\n"
                               "forecast show CITYID\tprint the city's cached forecast, FIELD<TAB>VALUE a line\n"
                               "forecast delete CITYID\tforget the city's cached forecast\n",
                               RunForecast};

}  // namespace velora::device
