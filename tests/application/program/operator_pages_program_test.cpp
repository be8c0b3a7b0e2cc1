// The sample's web-widget and favourite-contacts pages with the shell, the
// device tool and the operator programs' fakes as separate processes.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

// The shell writes this line once it shows its home page; each test waits for it before asking a
// second start for another page.
constexpr char kHome[] = "Navigate in complete: Velora://home.page";

class OperatorPagesProgramTest : public velora::testing::ProgramTest {
 protected:
  void Tool(const std::vector<std::string>& words) {
    const auto result = Device(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
};

TEST_F(OperatorPagesProgramTest, TheWidgetsPageListsTheServicesWidgetsAndOpensTheFirst) {
  // The fake service holds two widgets, 7 and 8, and the page reports them as a count and then the
  // numbers: "widgets 2 7 8".
  Tool({"widgets", "set", "7", "8"});
  Tool({"widgets", "start"});
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://widgets.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("widgets 2 7 8\n")) << shell.ErrorOutput();
  Tool({"send", "key", "13"});
  ASSERT_TRUE(shell.WaitForErrorOutput("widgets open true\n")) << shell.ErrorOutput();
  // Exactly one request naming widget 7, the first of the list, reached the fake after Enter.
  EXPECT_EQ(JournalCount("widget 1126 3 7"), 1);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  // The fake stops only after the shell has ended.
  Tool({"widgets", "stop"});
}

TEST_F(OperatorPagesProgramTest, TheFavouritesPageFollowsTheProgramsContactsAndCallsOne) {
  // Zed, set second in slot 0, is shown at row 0, and Ann of slot 4 at row 1.
  Tool({"favourites", "set", "4", "Ann", "0123456742"});
  Tool({"favourites", "set", "0", "Zed", "1"});
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://favourites.page"})).exitCode, 0);
  // The carousel's debug lines come between the page's own.
  ASSERT_TRUE(shell.WaitForErrorOutput("fav 0 Zed\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("fav 1 Ann\n")) << shell.ErrorOutput();
  Tool({"favourites", "set", "4", "Bea", "555"});
  // Bea replaces Ann in slot 4, and the page shows her once the fake's contacts are touched.
  Tool({"favourites", "touch"});
  ASSERT_TRUE(shell.WaitForErrorOutput("fav 1 Bea\n")) << shell.ErrorOutput();
  Tool({"send", "key", "13"});
  // The call names slot 4, Bea's, not her row 1.
  ASSERT_TRUE(AwaitJournal("favourites\t-open 4 -mop:Call")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
