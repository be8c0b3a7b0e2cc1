// The sample home page with the shell and velora-device as separate
// processes: a program's tray icon tapped with the pen, and the operator
// logo looked up when the page is ready.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/phone/sim.h"
#include "platform/ril/ril.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::DeviceToolCommand;

// The line the shell writes once the home page has loaded; the tests wait for it before they act.
constexpr char kHome[] = "Navigate in complete: Velora://home.page";

class TrayProgramTest : public velora::testing::ProgramTest {
 protected:
  // The sample phone's network, SIM and logo, as its registry holds them.
  static void SeedOperatorLogo() {
    // The logo path is kept under a key that ends in 00101; the SIM identity below starts with the
    // same digits, and the page's lookup is expected to find this path through it.
    ASSERT_EQ(
        RegistrySetString(
            HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\OperatorLogo\\00101", u"Logo", u"\\Windows\\Logos\\00101.png"),
        S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", u"001010123456789"), S_OK);
  }
};

TEST_F(TrayProgramTest, ATapInTheTrayReachesTheIconsProgram) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  // Marks how far the shell's output has gone, so that the wait below only sees lines written
  // after the owner starts.
  const size_t before = shell.ErrorOutput().size();
  // The device tool owns tray icon 0 with id 7 and message 32769, and gives up after one message
  // or when the deadline passes.
  ChildProcess owner(DeviceToolCommand(device_.path(),
                                       {"tray",
                                        "own",
                                        "0",
                                        "\\Windows\\Icons\\mail.png",
                                        "--id",
                                        "7",
                                        "--message",
                                        "32769",
                                        "--count",
                                        "1",
                                        "--timeout",
                                        velora::testing::TestDeadlineSeconds()}));
  // The shell writes this line when it takes the icon's image; the tap must not come before the
  // icon is in the tray.
  ASSERT_TRUE(shell.WaitForErrorOutput(
      ">> [CShellNotifyIcon::GetAPIHookInfo()] - (0)Get image\r\n", velora::testing::TestDeadline(), before))
      << shell.ErrorOutput();
  // The point (20, 20) is expected to fall on the icon.
  ASSERT_EQ(Device({"send", "tap", "20", "20"}).exitCode, 0);
  // The owner ends once it has had its one message.
  const auto tapped = owner.Wait();
  EXPECT_EQ(tapped.exitCode, 0) << tapped.err;
  // The first two fields are the --message and --id that the owner gave.
  EXPECT_EQ(tapped.out, "32769\t7\t513\n");
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// The page's lookup, as the page reports it, with the radio and without.
TEST_F(TrayProgramTest, TheHomePageFindsTheOperatorLogo) {
  // Seeded before the shell starts, because the page looks the logo up as soon as it is ready.
  SeedOperatorLogo();
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("operator logo: \\Windows\\Logos\\00101.png\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(TrayProgramTest, WithoutARadioTheLookupEndsEmptyAndTheShellRuns) {
  SeedOperatorLogo();
  // Marks the radio as absent, so the lookup has to finish without it.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Absent", 1), S_OK);
  ChildProcess shell(Velora());
  const HWND window = StartFirst(shell);
  // With no radio the path comes out empty, and the shell still finishes the lookup.
  ASSERT_TRUE(shell.WaitForErrorOutput("operator logo: \n")) << shell.ErrorOutput();
  // The shell's window must still answer within the deadline.
  EXPECT_TRUE(Pings(window, velora::testing::TestDeadlineMs()));
  // The journal holds no "radio open", so the radio was never opened.
  EXPECT_EQ(JournalCount("radio open"), 0);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
