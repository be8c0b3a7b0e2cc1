// The sample phone's settings page in the running shell, driven by
// velora-device as separate processes: its keys switch flight mode and Wi-Fi
// only while the communications settings allow it, and preview the first ring
// tone. The page keeps the switches it offers in the permanent store, which
// tells the test when the shell has taken in a change of the radios.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

constexpr char kFirstTone[] = "sound play \\Windows\\Rings\\Bell.wav";

class SettingsPageProgramTest : public velora::testing::DeviceTest {
 protected:
  // Made by the device tool from the sample, registry and all.
  std::filesystem::path Root() const { return device_.path() / "phone"; }
  ProcessResult Device(std::vector<std::string> words) const {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", Root().string()});
    return RunProgram(words);
  }
  void Key(int code) { ASSERT_EQ(Device({"send", "key", std::to_string(code)}).exitCode, 0); }

  // The text the device tool prints for the words once `wanted` holds for it;
  // empty after the test deadline.
  std::string When(std::vector<std::string> words, const std::function<bool(const std::string&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    while (std::chrono::steady_clock::now() < deadline) {
      const ProcessResult result = Device(words);
      if (result.exitCode == 0 && wanted(result.out)) return result.out;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }
  // Until the page offers exactly these setting types.
  bool Offers(const std::string& types) {
    return !When({"reg", "get", "HKCU", "Software\\Zeq\\Velora", "SettingsPageEnabled"},
                 [&types](const std::string& out) { return out == types + "\n"; })
                .empty();
  }
  std::string Radios() { return Device({"status", "FlightModeOff", "WifiOn"}).out; }
  // Until the journal holds the first tone's preview `count` times.
  bool PlayedTimes(int count) {
    return !When({"journal"}, [count](const std::string& journal) {
              int played = 0;
              for (size_t at = journal.find(kFirstTone); at != std::string::npos;
                   at = journal.find(kFirstTone, at + 1)) {
                ++played;
              }
              return played >= count;
            }).empty();
  }
};

TEST_F(SettingsPageProgramTest, KeysSwitchTheRadiosTheSettingsAllowAndPreviewTheFirstTone) {
  ASSERT_EQ(Device({"init"}).exitCode, 0);
  ChildProcess shell({ProgramPath("velora"), "--device", Root().string(), "--switchtopage", "Velora://settings.page"});
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://settings.page")) << shell.ErrorOutput();
  ASSERT_TRUE(Offers("1,2,3,4")) << shell.ErrorOutput();

  Key(49);
  ASSERT_TRUE(Offers("1")) << shell.ErrorOutput();
  EXPECT_EQ(Radios(), "FlightModeOff\tfalse\nWifiOn\tfalse\n");
  // Keys are taken in order: once the preview of the next key is heard, the
  // Wi-Fi key before it has been handled.
  Key(50);
  Key(51);
  ASSERT_TRUE(PlayedTimes(1)) << shell.ErrorOutput();
  EXPECT_EQ(Radios(), "FlightModeOff\tfalse\nWifiOn\tfalse\n");

  Key(49);
  ASSERT_TRUE(Offers("1,2,3,4")) << shell.ErrorOutput();
  EXPECT_EQ(Radios(), "FlightModeOff\ttrue\nWifiOn\ttrue\n");
  Key(50);
  EXPECT_EQ(When({"status", "WifiOn"}, [](const std::string& out) { return out == "WifiOn\tfalse\n"; }),
            "WifiOn\tfalse\n");

  Key(51);
  ASSERT_TRUE(PlayedTimes(2)) << shell.ErrorOutput();
  const std::string journal = Device({"journal"}).out;
  EXPECT_NE(
      journal.find("sound close \\Windows\\Rings\\Bell.wav\nsound stop all\nsound open \\Windows\\Rings\\Bell.wav\n"),
      std::string::npos)
      << journal;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0) << shell.ErrorOutput();
}

}  // namespace
