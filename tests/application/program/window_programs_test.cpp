// The shell and windows of other programs, each in its own process on the
// sample phone: what the Home key and the close pair do to the windows above
// the shell, keys the shell passes to the Today window, and the dialer that
// Home leaves in front. The windows are held by velora-device window open,
// which journals every message they get.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/files/journal.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

constexpr char kNavigatedHome[] = "Navigating to Velora://home.page";
constexpr char kNavigatedToCalls[] = "Navigating to Velora://calls.page";
constexpr char kHomeStops[] = "Home stops: a window above the shell did not close";

class WindowProgramTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    shell_ = std::make_unique<ChildProcess>(Velora());
    ASSERT_NE(StartFirst(*shell_), nullptr);
  }

  void TearDown() override {
    for (const std::string& className : open_) Device({"window", "close", className});
    if (shell_->Running()) Device({"send", "close"});
    shell_->Wait();
  }

  void Open(std::vector<std::string> words) {
    const std::string className = words[0];
    words.insert(words.begin(), {"window", "open"});
    const ProcessResult opened = Device(words);
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    open_.insert(className);
  }

  void Closed(const std::string& className) { open_.erase(className); }

  // The shell on the calls page, come there from home.
  void LeaveHome() {
    const size_t from = shell_->ErrorOutput().size();
    ASSERT_EQ(Device({"send", "copydata", "1", "--switchtopage Velora://calls.page"}).exitCode, 0);
    ASSERT_TRUE(shell_->WaitForErrorOutput(kNavigatedToCalls, velora::testing::TestDeadline(), from));
  }

  void Home() { ASSERT_EQ(Device({"send", "home"}).exitCode, 0) << "no Home key registration"; }

  // A line the shell logs only after every message sent or posted before
  // this call has been handled.
  void AwaitShellIdle(size_t from) {
    ASSERT_EQ(Device({"send", "copydata", "1", "--disabletrace --enabletrace"}).exitCode, 0);
    ASSERT_TRUE(shell_->WaitForErrorOutput(
        "Command line: --disabletrace --enabletrace", velora::testing::TestDeadline(), from));
  }

  bool NavigatedHomeSince(size_t from) const {
    return shell_->ErrorOutput().find(kNavigatedHome, from) != std::string::npos;
  }

  std::unique_ptr<ChildProcess> shell_;
  std::set<std::string> open_;
};

struct HomeCase {
  const char* label;
  std::vector<std::string> window;
  std::vector<std::string> gets;
};

class HomeOverWindowTest : public WindowProgramTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeOverWindowTest, TheWindowAboveIsAskedToGoAndTheShellNavigatesHome) {
  LeaveHome();
  Open(GetParam().window);
  const size_t from = shell_->ErrorOutput().size();
  Home();
  for (const std::string& line : GetParam().gets) EXPECT_TRUE(AwaitJournal(line)) << line;
  EXPECT_TRUE(AwaitJournal("window " + GetParam().window[0] + " 2 0 0")) << "the window went";
  Closed(GetParam().window[0]);
  EXPECT_TRUE(shell_->WaitForErrorOutput(kNavigatedHome, velora::testing::TestDeadline(), from));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HomeOverWindowTest,
    ::testing::Values(HomeCase{"AnOwnedWindow", {"Notes", "--owner", "shell"}, {"window Notes 16 0 0"}},
                      HomeCase{"ADialog", {"Dialog", "--owner", "shell"}, {"window Dialog 273 2 0"}}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.label); });

class StayingWindowTest : public WindowProgramTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(StayingWindowTest, AWindowThatStaysIsTriedSevenTimesAndThePageStays) {
  LeaveHome();
  Open(GetParam().window);
  const size_t from = shell_->ErrorOutput().size();
  Home();
  ASSERT_TRUE(shell_->WaitForErrorOutput(kHomeStops, velora::testing::TestDeadline(), from));
  for (const std::string& line : GetParam().gets) EXPECT_TRUE(AwaitJournal(line, 7)) << line;
  AwaitShellIdle(from);
  for (const std::string& line : GetParam().gets) EXPECT_EQ(JournalCount(line), 7) << line;
  EXPECT_FALSE(NavigatedHomeSince(from));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StayingWindowTest,
    ::testing::Values(
        HomeCase{"AnOwnedWindow", {"Notes", "--owner", "shell", "--ignore-close"}, {"window Notes 16 0 0"}},
        HomeCase{"ADialog",
                 {"Dialog", "--owner", "shell", "--ignore-close"},
                 {"window Dialog 273 2 0", "window Dialog 273 7 0", "window Dialog 257 117 0"}}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.label); });

TEST_F(WindowProgramTest, TheClosePairClosesTheWindowAboveFirst) {
  Open({"Notes", "--owner", "shell"});
  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0);
  EXPECT_GE(JournalCount("window Notes 16 0 0"), 1);
  EXPECT_EQ(JournalCount("window Notes 2 0 0"), 1);
  Closed("Notes");
}

TEST_F(WindowProgramTest, AfterThirtyTwoClosePairsTheShellGoesWhateverStaysAbove) {
  Open({"Notes", "--owner", "shell", "--ignore-close"});
  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  const ProcessResult ended = shell_->Wait();
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_NE(ended.err.find("get WM_CLOSE > 32 times"), std::string::npos);
  // The companion may still be taking what the shell posted.
  EXPECT_TRUE(AwaitJournal("window Notes 16 0 0", 32));
  EXPECT_EQ(JournalCount("window Notes 16 0 0"), 32);
}

TEST_F(WindowProgramTest, AKeyThePageLeavesReachesTheTodayWindowWhichComesForwardOnce) {
  Open({"DesktopExplorerWindow"});
  Open({"HHTaskBar"});
  ASSERT_EQ(Device({"send", "key", "88"}).exitCode, 0);
  EXPECT_TRUE(AwaitJournal("window DesktopExplorerWindow 258 88 1"));
  // Each Home brings the shell forward, which it tells the task bar.
  Home();
  ASSERT_TRUE(AwaitJournal("window HHTaskBar 1155 0 0", 2));
  Home();
  ASSERT_TRUE(AwaitJournal("window HHTaskBar 1155 0 0", 4));
  // Whatever the Today window was given is journalled before its end.
  ASSERT_EQ(Device({"window", "close", "DesktopExplorerWindow"}).exitCode, 0);
  Closed("DesktopExplorerWindow");
  EXPECT_EQ(JournalCount("window DesktopExplorerWindow 6 1 0"), 1);
}

TEST_F(WindowProgramTest, WhileTheDialerIsUpHomeBringsItForwardAndDoesNotNavigate) {
  LeaveHome();
  Open({"DialerHost", "--module", "\\Windows\\services.exe", "--child", "Dialer", "--child", "sbedit"});
  const size_t from = shell_->ErrorOutput().size();
  Home();
  EXPECT_TRUE(AwaitJournal("window DialerHost 6 1 0"));
  AwaitShellIdle(from);
  EXPECT_FALSE(NavigatedHomeSince(from));
}

}  // namespace
