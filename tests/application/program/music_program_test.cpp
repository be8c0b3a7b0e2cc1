// The sample music page with the shell and the stand-in audio manager as
// separate processes on one device root: choosing an artist makes its songs
// the now-playing list and plays it; the player's changes reach the page, and
// only the page shown now.
#include <signal.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kMusic[] = "Navigate in complete: Velora://music.page";

class MusicProgramTest : public velora::testing::ProgramTest {
 protected:
  std::string Out(std::vector<std::string> words) {
    const auto result = Device(std::move(words));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  }
  // The sample library in the stand-in audio manager, started.
  void StartPlayer() {
    ASSERT_EQ(Out({"music", "library", "load", std::string(VELORA_SOURCE_DIR) + "/sample/device/music.txt"}),
              "12 songs\n");
    ASSERT_EQ(Out({"music", "start"}), "");
  }
  void EndShellAndPlayer(ChildProcess& shell) {
    shell.Kill(SIGTERM);
    EXPECT_EQ(shell.Wait().exitCode, 0);
    EXPECT_EQ(Out({"music", "quit"}), "");
  }
  bool Key(const char* code) { return Device({"send", "key", code}).exitCode == 0; }
  bool SwitchTo(ChildProcess& shell, const std::string& page) {
    const size_t from = shell.ErrorOutput().size();
    return RunProgram(Velora({"--switchtopage", "Velora://" + page})).exitCode == 0 &&
           shell.WaitForErrorOutput("Navigate in complete: Velora://" + page, velora::testing::TestDeadline(), from);
  }
};

TEST_F(MusicProgramTest, EnterPlaysTheSelectedArtistsSongs) {
  ASSERT_NO_FATAL_FAILURE(StartPlayer());
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://music.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput(kMusic)) << shell.ErrorOutput();

  // The artists: Ana Ruiz, Marina Vale, The Quiet Engines, the quiet engines.
  ASSERT_TRUE(Key("40"));
  ASSERT_TRUE(Key("13"));
  ASSERT_TRUE(shell.WaitForErrorOutput("[MG] music status 3")) << shell.ErrorOutput();
  const std::string nowPlaying = Out({"music", "nowplaying"});
  EXPECT_NE(nowPlaying.find("\\My Documents\\My Music\\Harbour Lights\\01 Low Tide.mp3\t0\tHarbour Lights\tLow Tide\t"
                            "Marina Vale\n"),
            std::string::npos)
      << nowPlaying;
  EXPECT_NE(nowPlaying.find("Voice Memo 3.mp3"), std::string::npos) << nowPlaying;
  EXPECT_EQ(nowPlaying.find("Sleeper"), std::string::npos) << nowPlaying;
  EXPECT_EQ(std::count(nowPlaying.begin(), nowPlaying.end(), '\n'), 4) << nowPlaying;
  EXPECT_NE(Out({"music", "commands"}).find("\t28\t0\n"), std::string::npos);

  ASSERT_EQ(Out({"music", "publish", "duration", "dword", "200"}), "");
  ASSERT_EQ(Out({"music", "publish", "position", "dword", "75"}), "");
  ASSERT_TRUE(shell.WaitForErrorOutput("[MG] music pos 1:15 -2:05")) << shell.ErrorOutput();

  EndShellAndPlayer(shell);
}

// A page shown again runs its script again: the listeners of its earlier
// showings must have gone with them, or each change is written once a showing.
TEST_F(MusicProgramTest, APlayerChangeIsWrittenOnceAfterThePageWasShownThreeTimes) {
  ASSERT_NO_FATAL_FAILURE(StartPlayer());
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  for (const char* page : {"music.page", "calls.page", "music.page", "calls.page", "music.page"}) {
    ASSERT_TRUE(SwitchTo(shell, page)) << page << "\n" << shell.ErrorOutput();
  }
  ASSERT_TRUE(Key("13"));
  ASSERT_TRUE(shell.WaitForErrorOutput("[MG] music status 3")) << shell.ErrorOutput();

  ASSERT_EQ(Out({"music", "publish", "duration", "dword", "200"}), "");
  ASSERT_EQ(Out({"music", "publish", "position", "dword", "75"}), "");
  ASSERT_TRUE(shell.WaitForErrorOutput("[MG] music pos 1:15 -2:05")) << shell.ErrorOutput();
  // Every listener of the first change has written before the next change.
  ASSERT_EQ(Out({"music", "publish", "position", "dword", "80"}), "");
  ASSERT_TRUE(shell.WaitForErrorOutput("[MG] music pos 1:20 -2:00")) << shell.ErrorOutput();
  const std::string& written = shell.ErrorOutput();
  size_t lines = 0;
  for (size_t at = written.find("music pos 1:15 -2:05"); at != std::string::npos;
       at = written.find("music pos 1:15 -2:05", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << written;

  EndShellAndPlayer(shell);
}

}  // namespace
