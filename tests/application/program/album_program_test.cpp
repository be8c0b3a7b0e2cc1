// The sample album page with the shell, the media indexer and velora-device
// as separate processes: the page starts the indexer, the indexer's list
// fills the page, a new picture adds an item, and closing the shell ends the
// indexer.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";

class AlbumProgramTest : public velora::testing::ProgramTest {};

TEST_F(AlbumProgramTest, TheIndexerFillsThePageUntilTheShellCloses) {
  ASSERT_EQ(Device({"picture", "make", "\\My Documents\\My Pictures\\one.jpg", "64", "48"}).exitCode, 0);
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://album.page"})).exitCode, 0);
  ASSERT_TRUE(AwaitJournal("launch \\Windows\\velora-media-indexer.exe"));
  ASSERT_TRUE(shell.WaitForErrorOutput("album: 0 items\n")) << shell.ErrorOutput();

  ChildProcess indexer(std::vector<std::string>{
      velora::testing::ProgramPath("velora-device"), "--device", device_.path().string(), "media-indexer", "run"});
  ASSERT_TRUE(indexer.WaitForOutput("indexed ")) << indexer.ErrorOutput();
  // The sample's clip and the picture made above.
  ASSERT_TRUE(shell.WaitForErrorOutput("album: 2 items\n")) << shell.ErrorOutput();

  ASSERT_EQ(Device({"picture", "make", "\\My Documents\\My Pictures\\two.png", "64", "48"}).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("album: 3 items\n")) << shell.ErrorOutput();

  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  ASSERT_TRUE(indexer.WaitForOutput("closed\n")) << indexer.ErrorOutput();
  EXPECT_EQ(indexer.Wait().exitCode, 0);
}

}  // namespace
