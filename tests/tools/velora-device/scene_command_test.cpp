// `velora-device scene` in its own process, reading the scene a movie of this
// one published.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/nuvex/engine.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/resource_cache.h"
#include "platform/nuvex/scene_dump.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tools/velora-movie/pack.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Each test gets a fresh nuvex engine, which the constructor starts and the destructor shuts down.
class SceneCommandTest : public velora::testing::DeviceTest {
 protected:
  SceneCommandTest() { EXPECT_TRUE(nuvexInitialize()); }
  ~SceneCommandTest() override {
    // The movie goes first, then the resource cache, then the engine; the test's own movie is
    // released before what it may still use is torn down.
    movie_.reset();
    nuvex::ResourceCache::Destroy();
    nuvexDeinitialize();
  }

  // A movie of two empty docks, loaded as the shell loads its main movie.
  void LoadMovie() {
    const auto source = device_.path() / "source";
    std::filesystem::create_directories(source);
    // The manifest names two docks and one locale; PackMovieDirectory packs this source folder
    // into the bytes of one movie file.
    std::ofstream(source / "manifest.json")
        << R"({"name": "Home", "docks": ["GizmoDock", "ModalDock"], "locales": {"en-us": {}}})";
    std::string error;
    const auto packed = velora::movie::PackMovieDirectory(source, error);
    ASSERT_TRUE(packed) << error;
    std::filesystem::create_directories(device_.path() / "fs" / "Movies");
    // Written under the device's "fs" folder, the file is loaded below by its phone path
    // "\Movies\home.nuvex".
    std::ofstream(device_.path() / "fs" / "Movies" / "home.nuvex", std::ios::binary) << *packed;
    movie_ = std::make_unique<nuvex::Movie>();
    ASSERT_TRUE(movie_->Load(u"\\Movies\\home.nuvex", u"en-us", false));
  }

  ProcessResult Run(std::vector<std::string> words = {"scene"}) {
    // Puts the program path and "--device" ahead of the words, so the command runs as its own
    // process against this test's device.
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }

  void ExpectNoScene() {
    const auto result = Run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // With no scene the command prints nothing to out, exits with 1 and prints this exact line to
    // err.
    EXPECT_EQ(result.err, "velora-device: no running shell has published a scene\n");
  }

  std::unique_ptr<nuvex::Movie> movie_;
};

TEST_F(SceneCommandTest, PrintsThePublishedScene) {
  LoadMovie();
  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "movie \\Movies\\home.nuvex\n"
            "locale en-us\n"
            "frames 0\n"
            "viewport 0 0 0 0\n"
            "dock GizmoDock\n"
            "dock ModalDock\n");
  // The other process's output must match DumpScene of the movie loaded here, line for line.
  EXPECT_EQ(result.out, nuvex::DumpScene(*movie_));
  EXPECT_EQ(result.err, "");
}

TEST_F(SceneCommandTest, NothingPublishedYet) { ExpectNoScene(); }

TEST_F(SceneCommandTest, TheMovieIsGone) {
  LoadMovie();
  // Once this process's movie is destroyed, the scene it published is no longer found.
  movie_.reset();
  ExpectNoScene();
}

TEST_F(SceneCommandTest, TakesNoArguments) {
  LoadMovie();
  const auto result = Run({"scene", "now"});
  // An extra word after "scene" is a usage error, exit 2.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("scene takes no arguments"), std::string::npos);
}

}  // namespace
