// The dialer check: during the 180 s after its first call, a window of the
// phone's services program with "Dialer" and "sbedit" children is brought
// forward and counts as in front. The windows are other processes' (held by
// velora-device window open); the clock is the test's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/window_walks.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

struct DialerCase {
  const char* label;
  std::vector<std::string> window;
  // Milliseconds after the first call at which the check is made again.
  DWORD later;
  bool inFront;
};

class DialerCheckTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<DialerCase> {
 protected:
  void SetUp() override { Velora::ResetDialerCheck(); }
  void TearDown() override {
    Device({"window", "close", GetParam().window[0]});
    Velora::ResetDialerCheck();
  }

  ProcessResult Device(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }
};

TEST_P(DialerCheckTest, OnlyTheServicesProgramsDialerCountsAndOnlyAtFirst) {
  ce::FakeClock clock(5000);
  std::vector<std::string> open = {"window", "open"};
  open.insert(open.end(), GetParam().window.begin(), GetParam().window.end());
  const ProcessResult opened = Device(open);
  ASSERT_EQ(opened.exitCode, 0) << opened.err;
  Velora::IsDialerInFront();
  clock.Advance(GetParam().later);
  // Another window in front, so that the dialer's coming forward shows.
  const ProcessResult above = Device({"window", "open", "Notes"});
  ASSERT_EQ(above.exitCode, 0) << above.err;
  ASSERT_TRUE(SetForegroundWindow(FindWindowW(u"Notes", nullptr)));
  EXPECT_EQ(Velora::IsDialerInFront(), GetParam().inFront);
  const HWND dialer =
      FindWindowW(std::u16string(GetParam().window[0].begin(), GetParam().window[0].end()).c_str(), nullptr);
  EXPECT_EQ(GetForegroundWindow() == dialer, GetParam().inFront);
  Device({"window", "close", "Notes"});
}

const std::vector<std::string> kDialer = {
    "DialerHost", "--module", "\\Windows\\services.exe", "--child", "Dialer", "--child", "sbedit"};

INSTANTIATE_TEST_SUITE_P(
    Windows, DialerCheckTest,
    ::testing::Values(
        DialerCase{"AtOnce", kDialer, 0, true}, DialerCase{"JustBeforeTheEnd", kDialer, 179999, true},
        DialerCase{"AtTheEnd", kDialer, 180000, false},
        DialerCase{"NamesIgnoreCase",
                   {"DialerHost", "--module", "\\WINDOWS\\SERVICES.EXE", "--child", "DIALER", "--child", "SbEdit"},
                   0,
                   true},
        DialerCase{"AnotherProgram",
                   {"DialerHost", "--module", "\\Windows\\notes.exe", "--child", "Dialer", "--child", "sbedit"},
                   0,
                   false},
        DialerCase{"WithoutTheEditChild",
                   {"DialerHost", "--module", "\\Windows\\services.exe", "--child", "Dialer"},
                   0,
                   false},
        DialerCase{"ChildrenOfTheWrongClasses",
                   {"DialerHost", "--module", "\\Windows\\services.exe", "--child", "Keypad", "--child", "sbedit"},
                   0,
                   false}),
    [](const ::testing::TestParamInfo<DialerCase>& info) { return std::string(info.param.label); });

}  // namespace
