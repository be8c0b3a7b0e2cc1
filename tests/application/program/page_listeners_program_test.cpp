// Sample pages shown again run their scripts again: what an earlier showing
// connected to an object that outlives it must have left with it, or each
// change of that object is handled once for every showing. Each page is
// shown three times, then its object changes twice; the first change's line
// is written once, and the second change, handled after every listener of the
// first, is the sentinel.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;
using Words = std::vector<std::string>;

struct ListenerCase {
  const char* name;
  const char* page;
  std::vector<std::string> files;  // empty files the device holds, under fs/
  std::vector<Words> setUp;        // velora-device commands before the shell starts
  std::vector<Words> firstChange;
  std::string firstLine;
  std::vector<Words> secondChange;
  std::string secondLine;
  // The media indexer runs from the home page on, as the album page has it
  // started.
  bool indexer = false;
};

void PrintTo(const ListenerCase& c, std::ostream* out) { *out << c.name; }

class PageListenersProgramTest : public velora::testing::ProgramTest,
                                 public ::testing::WithParamInterface<ListenerCase> {
 protected:
  void Run(const std::vector<Words>& commands) {
    for (const Words& words : commands) {
      const auto result = Device(words);
      ASSERT_EQ(result.exitCode, 0) << result.err;
    }
  }
  bool SwitchTo(ChildProcess& shell, const std::string& page) {
    const size_t from = shell.ErrorOutput().size();
    return RunProgram(Velora({"--switchtopage", "Velora://" + page})).exitCode == 0 &&
           shell.WaitForErrorOutput("Navigate in complete: Velora://" + page, velora::testing::TestDeadline(), from);
  }
};

TEST_P(PageListenersProgramTest, AChangeIsHandledOnceAfterThePageWasShownThreeTimes) {
  const ListenerCase& c = GetParam();
  for (const std::string& file : c.files) {
    const std::filesystem::path path = device_.path() / "fs" / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "";
  }
  ASSERT_NO_FATAL_FAILURE(Run(c.setUp));
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  std::unique_ptr<ChildProcess> indexer;
  if (c.indexer) {
    indexer =
        std::make_unique<ChildProcess>(velora::testing::DeviceToolCommand(device_.path(), {"media-indexer", "run"}));
    ASSERT_TRUE(indexer->WaitForOutput("indexed ")) << indexer->ErrorOutput();
  }
  for (const std::string page : {c.page, "calls.page", c.page, "calls.page", c.page}) {
    ASSERT_TRUE(SwitchTo(shell, page)) << page << "\n" << shell.ErrorOutput();
  }

  const size_t from = shell.ErrorOutput().size();
  ASSERT_NO_FATAL_FAILURE(Run(c.firstChange));
  ASSERT_TRUE(shell.WaitForErrorOutput(c.firstLine, velora::testing::TestDeadline(), from)) << shell.ErrorOutput();
  ASSERT_NO_FATAL_FAILURE(Run(c.secondChange));
  ASSERT_TRUE(shell.WaitForErrorOutput(c.secondLine, velora::testing::TestDeadline(), from)) << shell.ErrorOutput();
  const std::string written = shell.ErrorOutput().substr(from);
  size_t lines = 0;
  for (size_t at = written.find(c.firstLine); at != std::string::npos; at = written.find(c.firstLine, at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << written;

  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  if (indexer) {
    ASSERT_TRUE(indexer->WaitForOutput("closed\n")) << indexer->ErrorOutput();
    EXPECT_EQ(indexer->Wait().exitCode, 0);
  }
}

const std::string kTickerProgramKey = "Software\\Velora\\Device\\Programs\\TickerWatch";

INSTANTIATE_TEST_SUITE_P(
    Pages, PageListenersProgramTest,
    ::testing::Values(
        ListenerCase{"FavouritesCarousel",
                     "favourites.page",
                     {},
                     {{"favourites", "set", "4", "Ann", "0123456742"}, {"favourites", "set", "0", "Zed", "1"}},
                     {{"favourites", "set", "4", "Bea", "555"}, {"favourites", "touch"}},
                     "fav 1 Bea\n",
                     {{"favourites", "set", "4", "Cyd", "556"}, {"favourites", "touch"}},
                     "fav 1 Cyd\n"},
        ListenerCase{"TickerReader",
                     "ticker.page",
                     {"Windows/TickerWatch.exe"},
                     {{"reg", "set", "HKLM", kTickerProgramKey, "launch", "sz", "\\Windows\\TickerWatch.exe"}},
                     {{"ticker", "publish", "--channel", "News", "--description", "One", "--datetime", "9:00"}},
                     "ticker News|One|9:00|\n",
                     {{"ticker", "publish", "--description", "Two"}},
                     "ticker News|Two|9:00|\n"},
        ListenerCase{"AlbumIndex",
                     "album.page",
                     {},
                     {{"picture", "make", "\\My Documents\\My Pictures\\one.jpg", "64", "48"}},
                     {{"picture", "make", "\\My Documents\\My Pictures\\two.png", "64", "48"}},
                     "album: 3 items\n",
                     {{"picture", "make", "\\My Documents\\My Pictures\\three.png", "64", "48"}},
                     "album: 4 items\n",
                     true}),
    [](const ::testing::TestParamInfo<ListenerCase>& info) { return std::string(info.param.name); });

}  // namespace
