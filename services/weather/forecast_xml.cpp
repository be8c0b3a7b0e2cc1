/*
 * Turns the weather server's XML into a ForecastInfo. The text is copied, its nesting depth is
 * checked, and it is parsed in place with rapidxml; ParseForecast then reads the optional current
 * conditions and each forecast day. Every element and attribute lookup ignores case. A missing
 * weather or forecast element, or current conditions without a usable condition, throws a parse
 * error. A day without a part it needs is logged and skipped. Missing numbers become 0, with a log
 * line.
 */
#include "services/weather/forecast_xml.h"

#include <cstring>
#include <optional>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "foundation/base/text_exception.h"
#include "foundation/log/log_level.h"
#include "foundation/strings/decimal_scan.h"
#include "foundation/xml/xml_nesting.h"
#include "services/weather/forecast_names.h"
#include "services/weather/weather_log.h"

namespace Velora::Services::Weather {
namespace {

namespace Level = Velora::Log::Level;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;
using Velora::Log::LogStream;
using Velora::Log::ScopedLogPtr;

// A name size of 0 makes rapidxml measure the null-terminated name itself, and false turns off
// case-sensitive matching.
const Node* Child(const Node* parent, const char* name) { return parent->first_node(name, 0, false); }

const Attribute* AttributeOf(const Node* element, const char* name) { return element->first_attribute(name, 0, false); }

template <class Named>
Velora::string TextOf(const Named* named) {
  // Converts the UTF-8 value to the engine's string, using the length rapidxml recorded.
  return Velora::string::__UTF8ToBString(named->value(), static_cast<int32_t>(named->value_size()));
}

// As the C library's atoi: leading space and sign, digits to the first
// other character; no digits is 0.
template <class Named>
int32_t NumberOf(const Named* named) {
  int32_t number = 0;
  // A text with no digits, such as "n/a", gives 0, the same value as a missing attribute. Only the
  // missing attribute is logged.
  if (!zentrix::ScanSigned32(TextOf(named).c_str(), &number)) return 0;
  return number;
}

void Log(const ScopedLogPtr& log, int32_t level, const char* text) {
  LogWeather(log, level, [text](LogStream& line) { line << text; });
}

// A number attribute that may be missing: 0 then, with a warning.
int32_t OptionalNumber(const Node* element, const char* name, const char* missing, const ScopedLogPtr& log) {
  // Only an absent attribute warns; a value that is present but not numeric gives 0 with no
  // warning.
  if (const Attribute* attribute = AttributeOf(element, name)) return NumberOf(attribute);
  Log(log, Level::kWarning, missing);
  return 0;
}

struct Degrees {
  int32_t c = 0;
  int32_t f = 0;
};

// The `c` and `f` of the element `temp`, `low` or `high`; 0 for what is missing.
Degrees ReadDegrees(const Node* parent, const char* name, const char* parsed, const char* absent,
                    const ScopedLogPtr& log) {
  const Node* element = Child(parent, name);
  // A missing element is only traced and gives 0 C / 0 F. A present element that lacks one scale
  // warns for that scale alone.
  if (element == nullptr) {
    Log(log, Level::kTrace, absent);
    return {};
  }
  const Degrees degrees{
      OptionalNumber(element, "c", "No celsius attribute -- this may be normal. If so, change this code.", log),
      OptionalNumber(element, "f", "No fahrenheit attribute -- this may be normal. If so, change this code.", log)};
  LogWeather(log, Level::kTrace, [&](LogStream& line) { line << parsed << degrees.c << "C / " << degrees.f << "F"; });
  return degrees;
}

// The `condition` of `current` or of a day: its `icon` number and its text.
// When either is missing, the message of what is missing, logged as an error;
// null otherwise.
const char* ReadCondition(const Node* parent, int32_t& icon, Velora::string& description, const ScopedLogPtr& log) {
  const Node* condition = Child(parent, "condition");
  // icon is looked up only when the element exists, so one null check covers both cases and picks
  // which message to return.
  const Attribute* number = condition != nullptr ? AttributeOf(condition, "icon") : nullptr;
  if (number == nullptr) {
    const char* missing =
        condition == nullptr ? "Could not find condition node." : "No icon attribute for condition node.";
    Log(log, Level::kError, missing);
    return missing;
  }
  // The description is the element's own text: <condition icon="7">Cloudy</condition> gives 7 and
  // "Cloudy".
  icon = NumberOf(number);
  description = TextOf(condition);
  LogWeather(log, Level::kTrace, [&](LogStream& line) { line << "Parsed condition " << icon << " - " << description; });
  return nullptr;
}

void ReadCurrent(const Node* current, char* where, CurrentConditions& conditions, const ScopedLogPtr& log) {
  Log(log, Level::kTrace, "Parsing current conditions.");
  const Degrees temperature = ReadDegrees(current, "temp", "Parsed temp node - ", "No temp node present.", log);
  // The temperatures are stored only after the condition is read, so a throw leaves them unset.
  // ReadCondition writes the condition fields only on success.
  if (const char* missing = ReadCondition(current, conditions.condition, conditions.conditionString, log)) {
    // where is the start of the copied text.
    throw rapidxml::parse_error(missing, where);
  }
  Log(log, Level::kTrace, "Done parsing current conditions, adding forecast point to forecast.");
  conditions.temperatureC = temperature.c;
  conditions.temperatureF = temperature.f;
}

// The parts of a period before its wind; false when one it needs is missing.
bool ReadPeriod(const Node* day, ForecastPoint& point, const ScopedLogPtr& log) {
  // date is required even though the cache never stores it.
  const Node* date = Child(day, "date");
  if (date == nullptr) {
    Log(log, Level::kError, "Could not find date node.");
    return false;
  }
  point.date = TextOf(date);
  LogWeather(log, Level::kTrace, [&](LogStream& line) { line << "Parsed date: " << point.date; });

  const Node* name = Child(day, "name");
  if (name == nullptr) {
    Log(log, Level::kError, "Could not find name node.");
    return false;
  }
  // "Tonight" gives Night with no weekday, and "Wed" gives a whole day of Wednesday. Any other
  // name gives a whole day of "Unknown".
  const Period period = PeriodNamed(TextOf(name).view());
  point.type = period.type;
  point.dayOfWeek = period.dayOfWeek;
  LogWeather(log, Level::kTrace, [&](LogStream& line) { line << "Parsed name node: " << point.type; });

  // For a day, a missing condition drops only that day; for the current conditions it throws.
  if (ReadCondition(day, point.condition, point.conditionString, log) != nullptr) return false;

  // low and high are optional, and each one missing leaves its two degrees at 0.
  const Degrees low = ReadDegrees(day, "low", "Parsed low node - ", "No low node present.", log);
  point.lowC = low.c;
  point.lowF = low.f;
  const Degrees high = ReadDegrees(day, "high", "Parsed high node - ", "No high node present.", log);
  point.highC = high.c;
  point.highF = high.f;
  return true;
}

// The wind and the UV index of a period; false when the wind is missing.
bool ReadWind(const Node* day, ForecastPoint& point, const ScopedLogPtr& log) {
  const Node* winddir = Child(day, "winddir");
  if (winddir == nullptr) {
    Log(log, Level::kError, "Could not find winddir node.");
    return false;
  }
  const Attribute* direction = AttributeOf(winddir, "direction");
  if (direction == nullptr) {
    Log(log, Level::kError, "No direction attribute for winddir node.");
    return false;
  }
  const Velora::string abbreviation = TextOf(direction);
  const auto compass = CompassDirectionNamed(abbreviation.view());
  // An abbreviation outside the sixteen is logged as an error, but the day is kept with North.
  if (!compass) {
    LogWeather(log, Level::kError, [&](LogStream& line) { line << "Unknown wind direction: " << abbreviation; });
  }
  point.windDirection = compass.value_or(CompassDirection::North);
  LogWeather(log, Level::kTrace, [&](LogStream& line) {
    line << "Parsed wind direction: " << abbreviation << " - " << point.windDirection;
  });

  // A missing windspd drops the day, like the other required parts, but it is logged only at trace
  // level.
  const Node* windspd = Child(day, "windspd");
  if (windspd == nullptr) {
    Log(log, Level::kTrace, "Could not find windspd node.");
    return false;
  }
  point.windSpeedKPH =
      OptionalNumber(windspd, "kph", "No kph attribute -- this may be normal. If so, change this code.", log);
  point.windSpeedMPH =
      OptionalNumber(windspd, "mph", "No mph attribute -- this may be normal. If so, change this code.", log);
  LogWeather(log, Level::kTrace, [&](LogStream& line) {
    line << "Parsed wind speed: " << point.windSpeedKPH << "KPH / " << point.windSpeedMPH << "MPH";
  });

  // uvi is optional, and its number is the element's text, not an attribute.
  if (const Node* uvi = Child(day, "uvi")) {
    point.UVIndex = NumberOf(uvi);
    LogWeather(log, Level::kTrace, [&](LogStream& line) { line << "Parsed UV Index: " << point.UVIndex; });
  } else {
    Log(log, Level::kTrace, "No uvi node present.");
  }
  return true;
}

std::optional<ForecastPoint> ReadDay(const Node* day, const ScopedLogPtr& log) {
  Log(log, Level::kTrace, "Parsing new day.");
  ForecastPoint point;
  // The day is read in two steps, its period and then its wind. || stops at the first failure, so
  // a day without a date never has its wind looked at.
  if (!ReadPeriod(day, point, log) || !ReadWind(day, point, log)) return std::nullopt;
  Log(log, Level::kTrace, "Finished parsing day.");
  return point;
}

}  // namespace

ForecastInfoPtr ParseForecast(const char* body, const ScopedLogPtr& log) {
  // An empty or null body is refused before any copy, with a text exception instead of a parse
  // error.
  if (body == nullptr || body[0] == '\0') throw Velora::TextException("Invalid parameters passed.");
  Log(log, Level::kTrace, "Parsing XML");
  // The parser writes into the text it reads and its tree points there.
  std::vector<char> text(body, body + std::strlen(body) + 1);
  // The depth is checked on the raw text, so a document nested beyond kMaxForecastNesting is
  // refused before the parser walks it.
  if (zentrix::XmlNestingOf(text.data(), kMaxForecastNesting) == zentrix::XmlNesting::kTooDeep) {
    throw rapidxml::parse_error("XML nests too deeply", text.data());
  }
  rapidxml::xml_document<char> document;
  // The nodes point into text, which lives until return. The result holds only strings copied out
  // of it.
  document.parse<rapidxml::parse_default>(text.data());

  const Node* weather = Child(&document, "weather");
  if (weather == nullptr) throw rapidxml::parse_error("Could not find weather node.", text.data());
  // A new info has an invalid lastUpdate and an empty city, and ParseForecast fills neither.
  ForecastInfoPtr info(new ForecastInfo);
  // current is optional; without it, the current conditions keep their zero defaults.
  if (const Node* current = Child(weather, "current")) {
    ReadCurrent(current, text.data(), info->currentConditions, log);
  }
  const Node* forecast = Child(weather, "forecast");
  if (forecast == nullptr) throw rapidxml::parse_error("Could not find forecast node.", text.data());
  // Siblings are matched by name, ignoring case, so other elements between the days are passed
  // over. A day that fails is left out, so the list can be shorter than the document's days.
  for (const Node* day = Child(forecast, "day"); day != nullptr; day = day->next_sibling("day", 0, false)) {
    if (auto point = ReadDay(day, log)) info->forecast.push_back(std::move(*point));
  }
  return info;
}

}  // namespace Velora::Services::Weather
