// The sample phone's confirmation dialog, with the shell and velora-device
// as separate processes: 'D' on the home page shows it, Enter answers it,
// and a page switched to from a second start cancels it.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::SceneShowing;
using velora::testing::SceneWhen;

// The indentation requires the dialog to be the component directly under ModalDock in the scene
// dump, not merely somewhere in it.
constexpr char kDialogInScene[] = "dock ModalDock\n  component Dialogs/ConfirmDialog";
// Logged when the dialog's entry animation ends, so a scene read after it shows the dialog fully
// in place.
constexpr char kDialogIn[] = "navigation - Finished animating dialog in\n";

class DialogProgramTest : public velora::testing::ProgramTest {
 protected:
  // The shell on its home page with the dialog shown over it.
  void ShowDialog(ChildProcess& shell) {
    // Waits for the home page first so that the key is handled by it.
    ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
    // 68 is the character code of 'D'.
    ASSERT_EQ(Device({"send", "key", "68"}).exitCode, 0);
    ASSERT_TRUE(shell.WaitForErrorOutput(kDialogIn)) << shell.ErrorOutput();
    // EXPECT rather than ASSERT: the dialog is already shown, so a missing log line should not
    // stop the caller's checks.
    EXPECT_NE(shell.ErrorOutput().find("] Showing dialog: Velora://Dialogs\\confirm.dialog\n"), std::string::npos)
        << shell.ErrorOutput();
  }

  // Static and capture-free, so it can be passed directly to SceneWhen or called inside another
  // predicate.
  static bool WithoutDialog(const std::string& scene) {
    return scene.find("Dialogs/ConfirmDialog") == std::string::npos;
  }
};

TEST_F(DialogProgramTest, DShowsTheDialogInTheModalDockAndEnterClosesIt) {
  ChildProcess shell(Velora());
  ShowDialog(shell);
  // A single snapshot is enough, because ShowDialog has already waited for the animation to end.
  const ProcessResult scene = Device({"scene"});
  EXPECT_NE(scene.out.find(kDialogInScene), std::string::npos) << scene.out;
  EXPECT_NE(scene.out.find("dock GizmoDock\n  component Pages/HomePage"), std::string::npos) << scene.out;

  ASSERT_EQ(Device({"send", "key", "13"}).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("navigation - Cleaning up a dialog\n")) << shell.ErrorOutput();
  // Polled, because the cleanup line can be logged before the scene dump loses the dialog.
  const auto closed = SceneWhen(WithoutDialog);
  ASSERT_TRUE(closed.has_value()) << shell.ErrorOutput();
  EXPECT_NE(closed->find("dock GizmoDock\n  component Pages/HomePage"), std::string::npos) << *closed;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(DialogProgramTest, ASecondStartSwitchingPagesCancelsTheDialog) {
  ChildProcess shell(Velora());
  ShowDialog(shell);
  // The second start hands the page switch to the running shell and must itself end with 0.
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://calls.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://calls.page")) << shell.ErrorOutput();
  // Both lines are searched as one string, so they must appear adjacent and in this order.
  EXPECT_NE(shell.ErrorOutput().find("navigation - Canceling current dialogs and disabling new ones\n"
                                     "navigation - Got a dialog exit request\n"),
            std::string::npos)
      << shell.ErrorOutput();
  // The calls page fades in after the switch: wait for its end, not its start.
  const auto scene = SceneWhen([](const std::string& text) {
    return WithoutDialog(text) &&
           text.find("dock GizmoDock\n  component Pages/CallsPage visible=yes opacity=100") != std::string::npos;
  });
  ASSERT_TRUE(scene.has_value()) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(DialogProgramTest, TheShellClosesCleanlyWithTheDialogShown) {
  ChildProcess shell(Velora());
  ShowDialog(shell);
  // Confirms that the dialog is still in the scene when the close is sent, so the close really
  // happens with it shown.
  ASSERT_TRUE(SceneShowing(kDialogInScene).has_value()) << shell.ErrorOutput();
  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  const ProcessResult result = shell.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Any sanitizer report on the error stream fails the test, even when the exit code is 0.
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

}  // namespace
