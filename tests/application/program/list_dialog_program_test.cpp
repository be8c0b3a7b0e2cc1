// The sample phone's dialog of choices, with the shell and velora-device as
// separate processes: 'L' on the home page shows thirty choices eight rows
// at a time, 40 moves the selection and scrolls, rows that scrolled away go
// once the release delay has passed, and Enter answers the dialog.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::SceneShowing;
using velora::testing::SceneWhen;

bool Shows(const std::string& scene, int row) {
  return scene.find("item " + std::to_string(row) + " Dialogs/ChoiceRow\n") != std::string::npos;
}

class ListDialogProgramTest : public velora::testing::ProgramTest {};

TEST_F(ListDialogProgramTest, LShowsTheChoicesAndFortyScrollsThroughThem) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  ASSERT_EQ(Device({"send", "key", "76"}).exitCode, 0);
  // Input stays off while the dialog animates in: a key pressed before that
  // ends is not the list's.
  ASSERT_TRUE(shell.WaitForErrorOutput("navigation - Finished animating dialog in\n")) << shell.ErrorOutput();
  const auto shown = SceneShowing("list first=0 rows=8 selected=0\n");
  ASSERT_TRUE(shown.has_value()) << shell.ErrorOutput();
  for (int row = 0; row < 8; ++row) EXPECT_TRUE(Shows(*shown, row)) << *shown;
  EXPECT_FALSE(Shows(*shown, 8)) << *shown;

  for (int press = 0; press < 20; ++press) ASSERT_EQ(Device({"send", "key", "40"}).exitCode, 0);
  // The rows that left the view wait for the release delay, then go while
  // the shell is idle.
  const auto scrolled = SceneWhen([](const std::string& scene) {
    if (scene.find("selected=20\n") == std::string::npos || !Shows(scene, 20)) return false;
    for (int row = 0; row < 10; ++row) {
      if (Shows(scene, row)) return false;
    }
    return true;
  });
  ASSERT_TRUE(scrolled.has_value()) << shell.ErrorOutput() << Device({"scene"}).out;
  EXPECT_NE(scrolled->find("list first=13 rows=8 selected=20\n"), std::string::npos) << *scrolled;

  ASSERT_EQ(Device({"send", "key", "13"}).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("navigation - Cleaning up a dialog\n")) << shell.ErrorOutput();
  const auto closed =
      SceneWhen([](const std::string& scene) { return scene.find("Dialogs/ChoiceRow") == std::string::npos; });
  ASSERT_TRUE(closed.has_value()) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
