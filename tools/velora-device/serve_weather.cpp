// The weather route of `velora-device serve`: a weather server that answers
// every forecast request (any path with a locCode) with one sample
// document: current conditions "Partly Sunny" and five days ahead.
// --empty K makes the first K answers 200 with an empty body, as a busy
// server sends them; --status CODE answers that status to every request.
#include <atomic>
#include <charconv>
#include <memory>
#include <optional>

#include "tools/velora-device/serve_route.h"

namespace velora::device {
namespace {

constexpr char kSampleForecast[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<weather>\n"
    "  <current><temp c=\"18\" f=\"64\"/><condition icon=\"3\">Partly Sunny</condition></current>\n"
    "  <forecast>\n"
    "    <day><date>12/14/2026</date><name>Today</name><condition icon=\"3\">Partly Sunny</condition>"
    "<low c=\"9\" f=\"48\"/><high c=\"19\" f=\"66\"/><winddir direction=\"SW\"/><windspd kph=\"14\" mph=\"9\"/>"
    "<uvi>4</uvi></day>\n"
    "    <day><date>12/15/2026</date><name>Tue</name><condition icon=\"12\">Showers</condition>"
    "<low c=\"8\" f=\"46\"/><high c=\"15\" f=\"59\"/><winddir direction=\"W\"/><windspd kph=\"22\" mph=\"14\"/>"
    "<uvi>2</uvi></day>\n"
    "    <day><date>12/16/2026</date><name>Wed</name><condition icon=\"7\">Cloudy</condition>"
    "<low c=\"6\" f=\"43\"/><high c=\"12\" f=\"54\"/><winddir direction=\"NW\"/><windspd kph=\"18\" mph=\"11\"/>"
    "<uvi>1</uvi></day>\n"
    "    <day><date>12/17/2026</date><name>Thu</name><condition icon=\"1\">Sunny</condition>"
    "<low c=\"4\" f=\"39\"/><high c=\"13\" f=\"55\"/><winddir direction=\"N\"/><windspd kph=\"10\" mph=\"6\"/>"
    "<uvi>3</uvi></day>\n"
    "    <day><date>12/18/2026</date><name>Fri</name><condition icon=\"22\">Snow</condition>"
    "<low c=\"-2\" f=\"28\"/><high c=\"3\" f=\"37\"/><winddir direction=\"NNE\"/><windspd kph=\"25\" mph=\"16\"/>"
    "<uvi>1</uvi></day>\n"
    "  </forecast>\n"
    "</weather>\n";

// A count in decimal; -1 for anything else.
int Count(const std::string& word) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < 0) return -1;
  return value;
}

bool InstallWeather(httplib::Server& server, const std::vector<std::string>& options, std::ostream& err) {
  int empty = 0;
  std::optional<int> status;
  for (size_t i = 0; i < options.size(); i += 2) {
    const int value = i + 1 < options.size() ? Count(options[i + 1]) : -1;
    if (options[i] == "--empty" && value >= 0) {
      empty = value;
    } else if (options[i] == "--status" && value >= 100 && value <= 599) {
      status = value;
    } else {
      err << "velora-device: serve weather takes --empty K and --status CODE\n";
      return false;
    }
  }
  // Requests arrive on the server's threads.
  auto emptyLeft = std::make_shared<std::atomic<int>>(empty);
  server.Get(".*", [emptyLeft, status](const httplib::Request& request, httplib::Response& response) {
    if (!request.has_param("locCode")) {
      response.status = 400;
      return;
    }
    if (status) {
      response.status = *status;
      return;
    }
    if (emptyLeft->fetch_sub(1) > 0) {
      response.status = 200;
      return;
    }
    response.set_content(kSampleForecast, "text/xml");
  });
  return true;
}

}  // namespace

const ServeRoute kWeatherRoute{"weather", InstallWeather, true};

}  // namespace velora::device
