// The main movie's scene in run/scene, as another process reads it.
#include "platform/nuvex/scene_publisher.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/ce/files/run_file.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/scene_dump.h"
#include "tests/support/nuvex/engine_fixture.h"
#include "tests/support/run_file_writer.h"

namespace {

class ScenePublishTest : public velora::testing::HomeMovieTest {
 protected:
  // The run folder lies beside the fs folder in the device's host directory.
  std::filesystem::path SceneFile() const { return device_.path() / "run" / "scene"; }

  std::string RawFile() const {
    std::ifstream in(SceneFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteFile(const std::string& text) const { std::ofstream(SceneFile(), std::ios::binary) << text; }

  // The "frames N" line of the published scene, or "none".
  static std::string PublishedFrames() {
    // Slices from "frames " to the next newline; if no newline follows, find returns npos and
    // substr takes the rest of the text.
    const auto scene = nuvex::ReadPublishedScene();
    if (!scene) return "none";
    const size_t start = scene->find("frames ");
    return start == std::string::npos ? "no frames line" : scene->substr(start, scene->find('\n', start) - start);
  }
};

TEST_F(ScenePublishTest, LoadingPublishesTheSceneUnderThisProcess) {
  EXPECT_EQ(nuvex::ReadPublishedScene(), nuvex::DumpScene(*movie_));
  // The file starts with a writer line for this process, and ReadPublishedScene returns only what
  // follows it.
  EXPECT_EQ(RawFile(), velora::testing::RunFileWriterLine(getpid()) + nuvex::DumpScene(*movie_));
}

TEST_F(ScenePublishTest, ABurstPublishesAtMostEveryIntervalAndAtItsEnd) {
  // The fake clock starts at 5000 ticks and moves only when told, so every interval below is
  // exact.
  ce::FakeClock clock(5000);
  Add(*gizmoDock_);
  // True then false is a two-frame burst, and its end publishes frames 2 whatever the interval.
  ASSERT_TRUE(Frame());
  ASSERT_FALSE(Frame());
  ASSERT_EQ(PublishedFrames(), "frames 2") << "the end of a burst";

  movie_->ForceUpdateEnable(true);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 2");
  // One tick short of kScenePublishInterval after that publication, frame 3 is held back.
  clock.Advance(nuvex::kScenePublishInterval - 1);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 2");
  // The last tick completes the interval, so frame 4 is published.
  clock.Advance(1);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 5");
  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 5") << "the interval counts from the last publication";

  movie_->ForceUpdateEnable(false);
  // Answering false ends the burst and publishes its last frame, the seventh.
  ASSERT_FALSE(Frame());
  EXPECT_EQ(nuvex::ReadPublishedScene(), nuvex::DumpScene(*movie_));
  EXPECT_EQ(PublishedFrames(), "frames 7");
}

// A hidden window's burst ends on a frame it skips, never on one answering
// false: the frame the interval held back is published when the burst ends.
TEST_F(ScenePublishTest, TheEndOfABurstPublishesTheFrameTheIntervalHeldBack) {
  ce::FakeClock clock(5000);
  movie_->ForceUpdateEnable(true);
  // Two frames with no time between them: the second is held back by the interval.
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  ASSERT_NE(nuvex::ReadPublishedScene(), nuvex::DumpScene(*movie_)) << "held back: no time passed";
  // EndBurst publishes the frame the interval held back.
  movie_->EndBurst();
  EXPECT_EQ(nuvex::ReadPublishedScene(), nuvex::DumpScene(*movie_));
  EXPECT_EQ(PublishedFrames(), "frames 2");

  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 2") << "the interval counts from the burst's publication";

  movie_->ForceUpdateEnable(false);
  ASSERT_FALSE(Frame());
  // Writes a foreign text after the burst; EndBurst must leave it, since no frame is waiting.
  const std::string later = std::to_string(getpid()) + "\nmovie \\Movies\\later.nuvex\n";
  WriteFile(later);
  movie_->EndBurst();
  EXPECT_EQ(RawFile(), later) << "nothing held back: the end of the burst writes nothing";
}

TEST_F(ScenePublishTest, TheIntervalHoldsAcrossTheTickCountsWrap) {
  // The counter starts 41 ticks before the 32-bit wrap, so the 60-tick advance crosses it, and the
  // gap is still measured as 60 from the first publication.
  ce::FakeClock clock(0xFFFFFFFF - 40);
  ASSERT_TRUE(Frame());
  ASSERT_FALSE(Frame());
  movie_->ForceUpdateEnable(true);
  clock.Advance(60);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(PublishedFrames(), "frames 2") << "only 60 ms passed";
  clock.Advance(40);
  ASSERT_TRUE(Frame());
  // 100 ticks after the first publication, frame 4 is published.
  EXPECT_EQ(PublishedFrames(), "frames 4");
}

TEST_F(ScenePublishTest, DestroyingTheMovieWithdrawsItsScene) {
  // Destroying the movie removes the file it wrote.
  movie_.reset();
  EXPECT_FALSE(std::filesystem::exists(SceneFile()));
  EXPECT_EQ(nuvex::ReadPublishedScene(), std::nullopt);
}

TEST_F(ScenePublishTest, DestroyingTheMovieLeavesTheSceneOfALaterWriter) {
  // getppid names another live process, so the file belongs to a later writer, and destroying the
  // movie leaves it.
  const std::string other = velora::testing::RunFileWriterLine(getppid()) + "movie \\Movies\\other.nuvex\n";
  WriteFile(other);
  movie_.reset();
  EXPECT_EQ(RawFile(), other);
  EXPECT_EQ(nuvex::ReadPublishedScene(), "movie \\Movies\\other.nuvex\n");
}

TEST_F(ScenePublishTest, TheSceneOfAnEndedProcessIsNotShown) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child publishes under its own pid and exits, so the writer line then names an ended
  // process.
  if (child == 0) _exit(ce::PublishRunFile("scene", "movie \\Movies\\gone.nuvex\n") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(nuvex::ReadPublishedScene(), std::nullopt);
}

// Each text names this live process, so only the shape can make it fail. A
// bare pid is what an earlier version wrote.
TEST_F(ScenePublishTest, FilesThatAreNotOursAreNotShown) {
  const std::string pid = std::to_string(getpid());
  const std::string writerLine = velora::testing::RunFileWriterLine(getpid());
  // writer is the writer line without its final newline.
  const std::string writer = writerLine.substr(0, writerLine.size() - 1);
  // Each text breaks the shape: empty, no newline, a leading x, minus or space, a trailing x, a
  // zero pid, or a bare pid.
  const std::vector<std::string> texts = {
      "",
      writer,
      "x" + writer + "\nmovie\n",
      writer + "x\nmovie\n",
      "0\nmovie\n",
      "-" + writer + "\nmovie\n",
      " " + writer + "\nmovie\n",
      pid + "\nmovie\n",
  };
  for (const auto& text : texts) {
    WriteFile(text);
    EXPECT_EQ(nuvex::ReadPublishedScene(), std::nullopt) << text;
  }
  // The full writer line with nothing after it is accepted as an empty scene.
  WriteFile(writerLine);
  EXPECT_EQ(nuvex::ReadPublishedScene(), "") << "an empty scene is still a scene";
}

TEST_F(ScenePublishTest, ALinkIsNotFollowed) {
  const auto elsewhere = device_.path() / "elsewhere";
  std::ofstream(elsewhere) << velora::testing::RunFileWriterLine(getpid()) << "movie \\Movies\\linked.nuvex\n";
  std::filesystem::remove(SceneFile());
  // The scene path is replaced by a link to a well-formed file elsewhere, which must still read as
  // nothing.
  std::filesystem::create_symlink(elsewhere, SceneFile());
  EXPECT_EQ(nuvex::ReadPublishedScene(), std::nullopt);
}

class SceneNotPublishedTest : public velora::testing::EngineTest {
 protected:
  bool Published() const { return std::filesystem::exists(device_.path() / "run" / "scene"); }
};

TEST_F(SceneNotPublishedTest, AReferenceMovieNeverPublishes) {
  nuvex::Movie movie;
  // Loaded as a reference movie, it runs a full burst, true then false, and still writes nothing.
  ASSERT_TRUE(movie.Load(BuildHomeMovie(), u"en-us", true));
  movie.ForceUpdateEnable(true);
  ASSERT_TRUE(movie.UpdateAndRender(stage_, context_));
  movie.ForceUpdateEnable(false);
  ASSERT_FALSE(movie.UpdateAndRender(stage_, context_));
  EXPECT_FALSE(Published());
}

TEST_F(SceneNotPublishedTest, AFailedLoadPublishesNothing) {
  nuvex::Movie movie;
  ASSERT_FALSE(movie.Load(u"\\Movies\\missing.nuvex", u"en-us", false));
  // One load fails on the file and one on the locale; neither writes a scene.
  ASSERT_FALSE(movie.Load(BuildHomeMovie(), u"fr-fr", false));
  EXPECT_FALSE(Published());
}

TEST_F(SceneNotPublishedTest, TheRunFolderIsMadeWhenMissing) {
  std::filesystem::remove_all(device_.path() / "run");
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(BuildHomeMovie(), u"en-us", false));
  EXPECT_EQ(nuvex::ReadPublishedScene(), nuvex::DumpScene(movie));
  // The recreated run folder allows only its owner in, mode 0700.
  EXPECT_EQ(std::filesystem::status(device_.path() / "run").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

}  // namespace
