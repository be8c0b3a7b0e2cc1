// Ten programs of the phone stopped (SIGSTOP, as a debugger or Ctrl-Z stops
// them) and one hung with its window listener full: the device tool says at
// once that no shell runs; beside them the shell starts, forwards a key,
// takes an activation, and `window list` names every program, each at once,
// since finding windows asks no program; a third program's window is still
// found; and once the stopped programs go on, everything answers as before.
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/process_status.h"
#include "tests/support/window_socket.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// What a look-up costs, with the device tool's own start on a loaded
// machine: a look-up that asked a stopped program took 5 s.
constexpr auto kPromptRun = std::chrono::seconds(2);
constexpr int kStoppedPrograms = 10;
// test-window-peer answers it with wParam + lParam.
constexpr UINT kPeerSum = WM_USER + 2;

class StoppedProgramsTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < kStoppedPrograms; ++i) {
      stopped_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
          ProgramPath("test-window-peer"), device_.path().string(), "Stopped" + std::to_string(i), "Stopped"}));
    }
    for (const auto& program : stopped_) {
      ASSERT_TRUE(program->WaitForOutput("ready")) << program->ErrorOutput();
      program->Kill(SIGSTOP);
      ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(program->pid()); }));
    }
    hung_ = velora::testing::StartHungProgram(device_.path(), "StoppedBesideHung", "Hung");
    ASSERT_NE(hung_, nullptr);
  }

  void TearDown() override {
    if (todayOpen_) Device({"window", "close", "DesktopExplorerWindow"});
    if (shell_ && shell_->Running()) Device({"send", "close"});
    if (shell_) shell_->Wait();
    for (const auto& program : stopped_) program->Kill(SIGCONT);
  }

  // The device tool's run and how long it took.
  ProcessResult TimedDevice(const std::vector<std::string>& words, std::chrono::milliseconds* took) {
    const auto start = std::chrono::steady_clock::now();
    ProcessResult result = Device(words);
    *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
  }

  std::vector<std::unique_ptr<ChildProcess>> stopped_;
  std::unique_ptr<ChildProcess> hung_;
  std::unique_ptr<ChildProcess> shell_;
  bool todayOpen_ = false;
};

TEST_F(StoppedProgramsTest, TheShellAndTheDeviceToolAnswerAtOnceAndEverythingAsBeforeOnceTheyGoOn) {
  std::chrono::milliseconds took{};
  const ProcessResult noShell = TimedDevice({"send", "message", "0", "0", "0"}, &took);
  EXPECT_NE(noShell.err.find("no shell is running"), std::string::npos) << noShell.err;
  EXPECT_LT(took, kPromptRun) << "a look-up that finds nothing";

  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_TRUE(shell_->WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell_->ErrorOutput();

  // WM_CHAR 'X', which the shell hands to a Today window, of which there is none.
  const ProcessResult key = TimedDevice({"send", "message", "258", "88", "0"}, &took);
  EXPECT_EQ(key.exitCode, 0) << key.err;
  EXPECT_LT(took, kPromptRun) << "a forwarded key";
  // WM_ACTIVATE, which tells the task bar, of which there is none.
  const ProcessResult activation = TimedDevice({"send", "message", "6", "1", "0"}, &took);
  EXPECT_EQ(activation.exitCode, 0) << activation.err;
  EXPECT_LT(took, kPromptRun) << "an activation";
  const ProcessResult list = TimedDevice({"window", "list"}, &took);
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_LT(took, kPromptRun) << "window list";
  for (int i = 0; i < kStoppedPrograms; ++i) {
    const std::string line = "Stopped" + std::to_string(i) + "\tpid " + std::to_string(stopped_[i]->pid()) + "\n";
    EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
  }
  EXPECT_NE(list.out.find("StoppedBesideHung\tpid " + std::to_string(hung_->pid()) + "\n"), std::string::npos)
      << list.out;

  const ProcessResult opened = Device({"window", "open", "DesktopExplorerWindow"});
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  todayOpen_ = true;
  ASSERT_EQ(Device({"send", "key", "88"}).exitCode, 0);
  EXPECT_TRUE(AwaitJournal("window DesktopExplorerWindow 258 88 1"));

  for (const auto& program : stopped_) program->Kill(SIGCONT);
  for (int i = 0; i < kStoppedPrograms; ++i) {
    const std::u16string name = u"Stopped" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    const HWND window = FindWindowW(name.c_str(), u"Stopped");
    ASSERT_NE(window, nullptr) << i;
    EXPECT_EQ(SendMessageW(window, kPeerSum, 2, 3), 5) << i;
  }
  const ProcessResult answered = Device({"send", "message", "0", "0", "0"});
  EXPECT_EQ(answered.exitCode, 0) << answered.err;
  EXPECT_EQ(answered.out, "0\n");
  EXPECT_TRUE(hung_->Running());
}

// A program stopped while it changes what the device's programs share
// (a window handle taken, a record written beside its place, a name's number
// taken, another mutex being made) costs a second start of the shell
// nothing: it hands its command line over to the running shell at once.
using SecondStartBesideStoppedTest = velora::testing::ProgramTest;

TEST_F(SecondStartBesideStoppedTest, ItHandsItsCommandLineOverBesideAProgramStoppedMidChange) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  const std::vector<std::vector<std::string>> points = {{"window handle", "window", "StoppedMidChange"},
                                                        {"file written beside", "window", "StoppedMidChange"},
                                                        {"name number", "message", "StoppedMidChange"},
                                                        {"named mutex", "mutex", "StoppedMidChange"}};
  for (const auto& point : points) {
    ChildProcess stopped({ProgramPath("test-change-stopper"), device_.path().string(), point[0], point[1], point[2]});
    ASSERT_TRUE(stopped.WaitForOutput("at " + point[0])) << stopped.ErrorOutput();
    ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(stopped.pid()); }));
    for (const std::string page : {"favourites", "home"}) {
      const size_t from = shell.ErrorOutput().size();
      const auto start = std::chrono::steady_clock::now();
      const ProcessResult second = RunProgram(Velora({"--switchtopage", "Velora://" + page + ".page"}));
      EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptRun) << point[0];
      EXPECT_EQ(second.exitCode, 0) << point[0] << second.err;
      EXPECT_TRUE(shell.WaitForErrorOutput(
          "Navigate in complete: Velora://" + page + ".page", velora::testing::TestDeadline(), from))
          << point[0] << shell.ErrorOutput();
    }
    stopped.Kill(SIGKILL);
  }
  Device({"send", "close"});
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
