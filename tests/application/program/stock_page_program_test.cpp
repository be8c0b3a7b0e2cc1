// The sample stock page with the shell, the fake quote library and
// velora-device as separate processes: shown in front, the page asks for
// quotes and writes both lists when the stock key announces them; the lists
// are stored for the next start.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

class StockPageProgramTest : public velora::testing::ProgramTest {
 protected:
  void Run(std::vector<std::string> words) {
    const auto result = Device(std::move(words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
};

TEST_F(StockPageProgramTest, ThePageShowsTheFetchedQuotesAndTheyAreStored) {
  Run({"companion", "add", "stocks"});
  Run({"stocks", "answer", "market", "Index,101.5,+0.5,101|Gold,2000,-3,2003|"});
  Run({"stocks", "answer", "personal", "Mine,1,0,1|"});
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  Run({"send", "home"});
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://Stock.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("stock market 0 Index|101.5|+0.5|101\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("stock market 1 Gold|2000|-3|2003\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("stock personal 0 Mine|1|0|1\n")) << shell.ErrorOutput();
  EXPECT_EQ(JournalCount("companion stocks get 1"), 1);
  EXPECT_EQ(JournalCount("companion stocks get 0"), 1);
  EXPECT_EQ(Device({"stocks", "show"}).out,
            "market\t0\tIndex\t101.5\t+0.5\t101\n"
            "market\t1\tGold\t2000\t-3\t2003\n"
            "personal\t0\tMine\t1\t0\t1\n");
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
