// The sample ticker page with the shell, the stand-in ticker program and
// velora-device as separate processes: the page starts the program, and
// each item velora-device publishes as that program would reaches the page.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

class TickerPageProgramTest : public velora::testing::ProgramTest {
 protected:
  // Runs the device tool with the words and fails the test unless it exits with 0; as with any
  // fatal gtest assertion in a helper, a failure returns only from this helper, not from the
  // calling test.
  void Run(std::vector<std::string> words) {
    const auto result = Device(std::move(words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
};

TEST_F(TickerPageProgramTest, PublishedItemsReachThePage) {
  // The program's file and the image must exist under the device's fs folder before the shell
  // starts; the image is written so that its path can show up in the published item.
  std::filesystem::create_directories(device_.path() / "fs" / "Windows");
  std::ofstream(device_.path() / "fs" / "Windows" / "TickerWatch.exe") << "";
  std::filesystem::create_directories(device_.path() / "fs" / "My Documents");
  std::ofstream(device_.path() / "fs" / "My Documents" / "news.png") << "png";
  // Registers the program's launch path, which the ticker page later launches.
  Run({"reg",
       "set",
       "HKLM",
       "Software\\Velora\\Device\\Programs\\TickerWatch",
       "launch",
       "sz",
       "\\Windows\\TickerWatch.exe"});
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  // A second start of the shell with --switchtopage must exit with 0, after which the running
  // shell shows the ticker page, and that page starts the program.
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://ticker.page"})).exitCode, 0);
  ASSERT_TRUE(AwaitJournal("launch \\Windows\\TickerWatch.exe hidden")) << shell.ErrorOutput();
  ASSERT_TRUE(AwaitJournal("companion ticker-program hidden")) << shell.ErrorOutput();

  // The title, description, time, channel and image of one item, published as the program would
  // publish them.
  Run({"ticker",
       "publish",
       "--title",
       "Rain ",
       "--description",
       "tomorrow",
       "--datetime",
       "9:00",
       "--channel",
       "Weather",
       "--image",
       "\\My Documents\\news.png"});
  // The page joins the title and description with nothing between them, so "Rain " and "tomorrow"
  // become "Rain tomorrow", followed by the channel, time and image fields.
  ASSERT_TRUE(shell.WaitForErrorOutput("ticker Weather|Rain tomorrow|9:00|\\My Documents\\news.png\n"))
      << shell.ErrorOutput();
  // The channel and time are not given here, yet the expected line keeps Weather and 9:00 from the
  // first item; the image field is empty, and unlike news.png, gone.png was never written.
  Run({"ticker", "publish", "--title", "", "--description", "Sun", "--image", "\\My Documents\\gone.png"});
  ASSERT_TRUE(shell.WaitForErrorOutput("ticker Weather|Sun|9:00|\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
