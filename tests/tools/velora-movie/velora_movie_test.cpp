// velora-movie as a separate process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nuvex/engine.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/movie_trailer.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

ProcessResult RunMovieTool(std::vector<std::string> words) {
  words.insert(words.begin(), ProgramPath("velora-movie"));
  return RunProgram(words);
}

class VeloraMovieTest : public velora::testing::DeviceTest {
 protected:
  VeloraMovieTest() {
    std::filesystem::create_directories(source_);
    std::ofstream(source_ / "manifest.json")
        << R"({"name": "M", "main": "main.lua", "docks": ["GizmoDock"], "locales": {"en-us": {"Title": "Home"}}})";
    std::ofstream(source_ / "main.lua") << "ready = true";
  }
  ~VeloraMovieTest() override { nuvexDeinitialize(); }

  std::filesystem::path source_ = device_.path() / "source";
};

TEST_F(VeloraMovieTest, PacksAMovieThatPassesTheTrailerTestAndLoads) {
  const auto out = device_.path() / "fs" / "main.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.out, StartsWith("packed " + out.string()));
  EXPECT_TRUE(nuvex::MovieTrailerTest(u"\\main.nuvex"));
  ASSERT_TRUE(nuvexInitialize());
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(u"\\main.nuvex", u"en-us", false));
  EXPECT_EQ(movie.GetLocale().GetString(u"Title"), u"Home");
}

TEST_F(VeloraMovieTest, HelpGoesToStandardOutput) {
  const auto result = RunMovieTool({"help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.out, StartsWith("usage: velora-movie"));
  EXPECT_EQ(result.err, "");
}

class VeloraMovieUsageTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VeloraMovieUsageTest, BadUsageExitsWithTwoAndTheUsage) {
  const auto result = RunMovieTool(GetParam());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_THAT(result.err, HasSubstr("usage: velora-movie"));
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Words, VeloraMovieUsageTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"unpack"},
                                           std::vector<std::string>{"pack"}, std::vector<std::string>{"pack", "dir"},
                                           std::vector<std::string>{"pack", "dir", "out", "more"}));

TEST_F(VeloraMovieTest, AFolderThatCannotBePackedExitsWithOneAndOneLine) {
  std::ofstream(source_ / "main.lua") << "ready = = true";
  const auto out = device_.path() / "out.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "velora-movie: main.lua:1: unexpected symbol near '='\n");
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written";
}

TEST_F(VeloraMovieTest, AMissingFolderExitsWithOne) {
  const auto result =
      RunMovieTool({"pack", (device_.path() / "nowhere").string(), (device_.path() / "out.nuvex").string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, StartsWith("velora-movie: "));
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
}

TEST_F(VeloraMovieTest, AnOutputThatCannotBeWrittenExitsWithOne) {
  const auto out = device_.path() / "no-such-folder" / "out.nuvex";
  const auto result = RunMovieTool({"pack", source_.string(), out.string()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "velora-movie: cannot write " + out.string() + "\n");
}

}  // namespace
