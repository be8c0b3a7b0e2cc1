// The program's globals in a real run: set up in order before the shell
// starts, released in reverse after a second start closes it, the surviving
// application first, then what owners registered when they first built an
// object of theirs (the launcher's previews and lists, the album's imaging
// kit), then the threads that post to the dispatcher.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

// Where each line stands in the text; npos for a missing one.
std::vector<size_t> Positions(const std::string& text, const std::vector<std::string>& lines) {
  std::vector<size_t> positions;
  for (const std::string& line : lines) positions.push_back(text.find(line));
  return positions;
}

bool InOrder(const std::vector<size_t>& positions) {
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] == std::string::npos || (i > 0 && positions[i] < positions[i - 1])) return false;
  }
  return true;
}

class GlobalsProgramTest : public velora::testing::ProgramTest {};

TEST_F(GlobalsProgramTest, ASecondStartWithCloseEndsTheShellAndReleasesTheGlobalsInReverse) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"EnableCrashDumps", 1), S_OK);
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://album.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://album.page")) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://launcher.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://launcher.page")) << shell.ErrorOutput();
  EXPECT_EQ(RunProgram(Velora({"--close"})).exitCode, 0);
  EXPECT_EQ(shell.Wait().exitCode, 0) << shell.ErrorOutput();

  const std::string err = shell.ErrorOutput();
  EXPECT_TRUE(InOrder(Positions(err,
                                {"globals - 2 module URL\n",
                                 "globals - 3 application\n",
                                 "globals - 4 last test command line\n",
                                 "globals - 5 music player\n",
                                 "globals - 6 music browse stack\n",
                                 "globals - 7 music settings\n",
                                 "globals - 8 worker thread\n",
                                 "globals - 12 weather download thread\n",
                                 "globals - 13 forecast cache path\n",
                                 "globals - 14 city cache map\n",
                                 "globals - 15 cities database holder\n",
                                 "globals - 16 HTTP client\n",
                                 "globals - 17 contacts store\n",
                                 "globals - 19 icon loader\n",
                                 "globals - 20 operator HTTP client\n",
                                 "globals - 21 image worker pool\n",
                                 "globals - 22 stock service\n",
                                 "globals - 28 dispatcher registry\n",
                                 "globals - 29 timer map\n",
                                 "globals - 30 shell channel\n",
                                 "globals - 31 OnNavigateTo\n",
                                 "globals - 33 music tables\n",
                                 "veloramain - Command line:"})))
      << err;
  EXPECT_TRUE(InOrder(Positions(err,
                                {"globals - exit 3 application\n",
                                 "globals - exit launcher item manager\n",
                                 "globals - exit 19 icon loader\n",
                                 "globals - exit 21 image worker pool\n",
                                 "globals - exit 33 music tables\n",
                                 "globals - exit 31 OnNavigateTo\n",
                                 "globals - exit 30 shell channel\n",
                                 "globals - exit 29 timer map\n",
                                 "globals - exit 28 dispatcher registry\n",
                                 "globals - exit 22 stock service\n",
                                 "globals - exit 20 operator HTTP client\n",
                                 "globals - exit 17 contacts store\n",
                                 "globals - exit 16 HTTP client\n",
                                 "globals - exit 15 cities database holder\n",
                                 "globals - exit 14 city cache map\n",
                                 "globals - exit 13 forecast cache path\n",
                                 "globals - exit 12 weather download thread\n",
                                 "globals - exit 8 worker thread\n",
                                 "globals - exit 7 music settings\n",
                                 "globals - exit 6 music browse stack\n",
                                 "globals - exit 5 music player\n",
                                 "globals - exit 4 last test command line\n",
                                 "globals - exit 2 module URL\n"})))
      << err;
  // The first frame made the folders' list and the page two more
  // (composite, pages); each ended once, all before the table's own steps.
  size_t lists = 0;
  for (size_t at = err.find("globals - exit launcher item manager\n"); at != std::string::npos;
       at = err.find("globals - exit launcher item manager\n", at + 1)) {
    ++lists;
  }
  EXPECT_EQ(lists, 3u) << err;
  // The previews were made at the launch, the folders' list at the first
  // frame, the album's kit on its page and the other lists on the launcher
  // page: they end in the reverse order, after the application and before
  // the icon loader.
  EXPECT_TRUE(InOrder(Positions(err,
                                {"globals - exit 3 application\n",
                                 "globals - exit camera album imaging kit\n",
                                 "globals - exit preview movies\n",
                                 "globals - exit 19 icon loader\n"})))
      << err;
  EXPECT_LT(err.find("globals - exit launcher item manager\n"), err.find("globals - exit camera album imaging kit\n"))
      << err;
  EXPECT_LT(err.find("globals - exit camera album imaging kit\n"), err.rfind("globals - exit launcher item manager\n"))
      << err;
  EXPECT_LT(err.rfind("globals - exit launcher item manager\n"), err.find("globals - exit preview movies\n")) << err;
  // Start-up made the forecast cache's folder.
  EXPECT_TRUE(std::filesystem::is_directory(device_.path() / "fs" / "Application Data" / "Zeq" / "databases"));
  // The command lines (its own and the second start's) and the cities
  // database's report are all the shell writes on veloramain here: a crash
  // report would be there too.
  for (size_t at = err.find("veloramain - "); at != std::string::npos; at = err.find("veloramain - ", at + 1)) {
    EXPECT_TRUE(err.compare(at, 26, "veloramain - Command line:") == 0 ||
                err.compare(at, 31, "veloramain - Cities database: 8") == 0)
        << err.substr(at, err.find('\n', at) - at);
  }
  std::error_code absent;
  for (const auto& entry : std::filesystem::directory_iterator(device_.path() / "fs" / "ZeqLog", absent)) {
    EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();
  }
}

}  // namespace
