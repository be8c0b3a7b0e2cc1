// velora-device serve weather as its own process: what it answers, the
// line it prints per request and its end on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <string>
#include <vector>

#include "services/weather/forecast_xml.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace velora::testing {
namespace {

// forecast true means the body must parse as the sample forecast; false means the body must be
// empty.
struct Exchange {
  std::string path;
  int status;
  bool forecast;  // the sample document, else an empty body
};

// The options are appended after "serve weather --port 0".
struct ServeCase {
  const char* what;
  std::vector<std::string> options;
  std::vector<Exchange> exchanges;
};

// Requests without locCode get 400 and an empty body. With --empty 2, the first two locCode
// requests answer 200 with an empty body, the 400 in between does not count toward the two, and
// the third gets the forecast. With --status 503, every request gets 503.
const ServeCase kCases[] = {
    {"plain", {}, {{"/a?locCode=X", 200, true}, {"/widget/f.asp?locCode=A%26B&ac=1", 200, true}, {"/a", 400, false}}},
    {"two empty answers",
     {"--empty", "2"},
     {{"/a?locCode=X", 200, false}, {"/a", 400, false}, {"/b?locCode=Y", 200, false}, {"/c?locCode=Z", 200, true}}},
    {"a fixed status", {"--status", "503"}, {{"/a?locCode=X", 503, false}, {"/a?locCode=X", 503, false}}},
};

class ServeWeatherTest : public DeviceCommandTest, public ::testing::WithParamInterface<ServeCase> {};

TEST_P(ServeWeatherTest, AnswersAndLinesPerRequest) {
  const ServeCase& c = GetParam();
  std::vector<std::string> words = {"serve", "weather", "--port", "0"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  // Port 0 lets the server pick a free port; its first output line, "port N", says which one.
  ChildProcess server(Command(words));
  ASSERT_TRUE(server.WaitForOutput("\n")) << server.ErrorOutput();
  const std::string first = server.Output().substr(0, server.Output().find('\n'));
  ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
  // The 5 skipped characters are "port ".
  httplib::Client client("127.0.0.1", std::stoi(first.substr(5)));
  std::string expected = first + "\n";
  for (const Exchange& exchange : c.exchanges) {
    const httplib::Result answer = client.Get(exchange.path);
    ASSERT_TRUE(answer) << exchange.path;
    EXPECT_EQ(answer->status, exchange.status) << exchange.path;
    if (exchange.forecast) {
      const Velora::Services::Weather::ForecastInfoPtr info =
          Velora::Services::Weather::ParseForecast(answer->body.c_str(), nullptr);
      EXPECT_EQ(info->currentConditions.conditionString, u"Partly Sunny");
      EXPECT_EQ(info->forecast.size(), 5u);
    } else {
      EXPECT_EQ(answer->body, "") << exchange.path;
    }
    // Each request must add one line: method, path, status and body length, separated by tabs.
    // Waiting for the whole expected text after each request keeps requests and lines in step.
    expected += "GET\t" + exchange.path + "\t" + std::to_string(exchange.status) + "\t" +
                std::to_string(answer->body.size()) + "\n";
    ASSERT_TRUE(server.WaitForOutput(expected)) << server.Output();
  }
  // On SIGTERM the server must exit with 0, having printed exactly the port line and one line per
  // request.
  server.Kill(SIGTERM);
  const ProcessResult result = server.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Routes, ServeWeatherTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.what;
  // Non-alphanumerics become '_', so "two empty answers" becomes "two_empty_answers".
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST_F(DeviceCommandTest, ServeRefusesWhatItDoesNotKnow) {
  // Each must be a usage error with exit code 2: no service, an unknown service, --port with no
  // value, a port above 65535, a negative --empty, status 42, and an unknown option.
  const std::vector<std::vector<std::string>> refused = {
      {"serve"},
      {"serve", "nothing"},
      {"serve", "weather", "--port"},
      {"serve", "weather", "--port", "70000"},
      {"serve", "weather", "--empty", "-1"},
      {"serve", "weather", "--status", "42"},
      {"serve", "weather", "--colour", "red"},
  };
  for (const std::vector<std::string>& words : refused) {
    EXPECT_EQ(Run(words).exitCode, 2) << words.back();
  }
}

}  // namespace
}  // namespace velora::testing
