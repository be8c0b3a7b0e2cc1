// The sample weather page with the shell and the loopback weather server of
// velora-device as separate processes: the page's city search, a forecast
// downloaded, then answered from the cache, a forced download, cancelling,
// and a server that refuses.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kSearch[] = "weather search Lon: 15 London TST00007\n";

class WeatherProgramTest : public velora::testing::ProgramTest {
 protected:
  // A weather server with the options, which the shell is pointed at.
  std::unique_ptr<ChildProcess> StartServer(std::vector<std::string> options) {
    std::vector<std::string> words = {velora::testing::ProgramPath("velora-device"),
                                      "--device",
                                      device_.path().string(),
                                      "serve",
                                      "weather",
                                      "--port",
                                      "0"};
    words.insert(words.end(), options.begin(), options.end());
    auto server = std::make_unique<ChildProcess>(words);
    EXPECT_TRUE(server->WaitForOutput("\n")) << server->ErrorOutput();
    const std::string port = server->Output().substr(5, server->Output().find('\n') - 5);
    const std::string address = "http://127.0.0.1:" + port + "/forecast?locCode=%ls&ac=Qm7vLp4X";
    EXPECT_EQ(
        Device({"reg", "set", "HKCU", "Software\\Zeq\\Velora", "Weather.ServerURLOverride", "sz", address}).exitCode,
        0);
    return server;
  }

  void ShowPage(ChildProcess& shell) {
    ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
    ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://weather.page"})).exitCode, 0);
    ASSERT_TRUE(shell.WaitForErrorOutput(kSearch)) << shell.ErrorOutput();
  }

  bool Key(const char* code) { return Device({"send", "key", code}).exitCode == 0; }

  static size_t Count(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  }
};

TEST_F(WeatherProgramTest, ADownloadedForecastIsCachedAndAForcedOneAsksAgain) {
  std::unique_ptr<ChildProcess> server = StartServer({"--empty", "1"});
  ChildProcess shell(Velora());
  ShowPage(shell);
  const std::string done = "weather forecast TST00007 failed=false Partly Sunny 5\n";
  const std::string request = "GET\t/forecast?ac=Qm7vLp4X&locCode=TST00007\t200\t";

  ASSERT_TRUE(Key("13"));
  ASSERT_TRUE(shell.WaitForErrorOutput(done)) << shell.ErrorOutput();
  // The empty answer was asked for again.
  EXPECT_TRUE(server->WaitForOutput(request + "0\n" + request)) << server->Output();

  // From the cache: the answer comes with no request.
  size_t mark = shell.ErrorOutput().size();
  ASSERT_TRUE(Key("13"));
  ASSERT_TRUE(shell.WaitForErrorOutput(done, velora::testing::TestDeadline(), mark)) << shell.ErrorOutput();
  // Forced: asked for again.
  mark = shell.ErrorOutput().size();
  ASSERT_TRUE(Key("48"));
  ASSERT_TRUE(shell.WaitForErrorOutput(done, velora::testing::TestDeadline(), mark)) << shell.ErrorOutput();
  ASSERT_TRUE(Key("56"));
  ASSERT_TRUE(shell.WaitForErrorOutput("weather cancelled\n")) << shell.ErrorOutput();

  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  server->Kill(SIGTERM);
  const velora::testing::ProcessResult served = server->Wait();
  EXPECT_EQ(served.exitCode, 0);
  EXPECT_EQ(Count(served.out, "locCode=TST00007"), 3u) << served.out;
  // No line the shell wrote shows the access code.
  EXPECT_EQ(shell.ErrorOutput().find("Qm7vLp4X"), std::string::npos);
}

TEST_F(WeatherProgramTest, ARefusingServerFailsTheForecast) {
  std::unique_ptr<ChildProcess> server = StartServer({"--status", "404"});
  ChildProcess shell(Velora());
  ShowPage(shell);
  ASSERT_TRUE(Key("13"));
  ASSERT_TRUE(shell.WaitForErrorOutput("weather forecast TST00007 failed=true - -\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  server->Kill(SIGTERM);
  const velora::testing::ProcessResult served = server->Wait();
  EXPECT_EQ(served.exitCode, 0);
  // Asked once: a refusal is not asked for again.
  EXPECT_EQ(Count(served.out, "locCode=TST00007\t404\t"), 1u) << served.out;
}

}  // namespace
