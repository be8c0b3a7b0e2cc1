// The shell library's activation handlers, the task bar's full-screen state,
// the input panel and the application notification, on a fresh device.
#include "platform/shell/activation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/shell/app_notification.h"
#include "platform/shell/input_panel.h"
#include "tests/support/device_fixture.h"

namespace {

using ShellActivationTest = velora::testing::DeviceTest;

// Sets cbSize to the size the call accepts. A failed read also fails the test.
bool PanelUp() {
  SIPINFO sip{};
  sip.cbSize = kSipInfoSize;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0));
  return (sip.fdwFlags & SIPF_ON) != 0;
}

// A zeroed activation record carrying the only size the handlers accept.
SHACTIVATEINFO Fresh() {
  SHACTIVATEINFO info{};
  info.cbSize = kShActivateInfoSize;
  return info;
}

TEST_F(ShellActivationTest, TheTaskBarIsHiddenAndShownAsAskedAndOtherStatesLeaveIt) {
  EXPECT_FALSE(shell::TaskBarHidden());
  struct Case {
    DWORD state;
    bool hidden;
  };
  // Applied in order: hide, then 0x20, which must leave the bar hidden, then show.
  for (const Case& c : {Case{SHFS_HIDETASKBAR, true}, Case{0x20, true}, Case{SHFS_SHOWTASKBAR, false}}) {
    EXPECT_TRUE(SHFullScreen(nullptr, c.state));
    EXPECT_EQ(shell::TaskBarHidden(), c.hidden) << c.state;
  }
}

TEST_F(ShellActivationTest, ThePanelComesBackAsTheProgramLeftIt) {
  struct Case {
    bool upWhenLeft;
    bool upMeanwhile;
  };
  // One record spans deactivation and activation. Activation must restore the panel state from the
  // moment of leaving, whatever it became meanwhile; all four combinations are tried.
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    SHACTIVATEINFO info = Fresh();
    SipShowIM(c.upWhenLeft ? SIPF_ON : SIPF_OFF);
    ASSERT_TRUE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, 0));
    SipShowIM(c.upMeanwhile ? SIPF_ON : SIPF_OFF);
    ASSERT_TRUE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, 0));
    EXPECT_EQ(PanelUp(), c.upWhenLeft) << c.upWhenLeft << c.upMeanwhile;
  }
}

TEST_F(ShellActivationTest, APanelChangeWhileActiveIsWhatComesBack) {
  SHACTIVATEINFO info = Fresh();
  SipShowIM(SIPF_ON);
  // A SPI_SETSIPINFO change while active records the panel as up. The later change with another
  // setting value must not record it going down.
  ASSERT_TRUE(SHHandleWMSettingChange(nullptr, SPI_SETSIPINFO, 0, &info));
  SipShowIM(SIPF_OFF);
  ASSERT_TRUE(SHHandleWMSettingChange(nullptr, 0x3002, 0, &info));
  ASSERT_TRUE(SHHandleWMActivate(nullptr, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, 0));
  EXPECT_TRUE(PanelUp());
}

TEST_F(ShellActivationTest, RecordsOfAnotherSizeAreRefused) {
  SHACTIVATEINFO info{};
  // Any size other than the accepted one makes both handlers refuse, and a null record is refused
  // too.
  info.cbSize = 16;
  EXPECT_FALSE(SHHandleWMActivate(nullptr, 0, 0, &info, 0));
  EXPECT_FALSE(SHHandleWMSettingChange(nullptr, SPI_SETSIPINFO, 0, &info));
  EXPECT_FALSE(SHHandleWMActivate(nullptr, 0, 0, nullptr, 0));
  SIPINFO sip{};
  sip.cbSize = 40;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0));
  // SPI_SETSIPINFO is refused even with the accepted size.
  sip.cbSize = kSipInfoSize;
  EXPECT_FALSE(SystemParametersInfoW(SPI_SETSIPINFO, 0, &sip, 0));
}

TEST_F(ShellActivationTest, NotificationsAreJournalledWithTheirRegistration) {
  EXPECT_TRUE(shell::HandleAppNotification(12, TRUE, u":ZeqVELORA"));
  EXPECT_TRUE(shell::HandleAppNotification(-3, FALSE, nullptr));
  // Each call gives one journal line: the number, the flag as 0 or 1, and the registration name
  // when one is given. A null name adds nothing after the flag.
  EXPECT_EQ(ce::ReadJournalLines(), (std::vector<std::string>{"notification 12 1 :ZeqVELORA", "notification -3 0"}));
}

}  // namespace
