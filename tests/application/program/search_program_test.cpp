// The sample search page with the shell, the suggestion server and the
// browser's bookmarks as separate processes on one device root.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kSearch[] = "Navigate in complete: Velora://search.page";
// Registry key that holds the suggestion settings, all written under HKLM; the sample text goes
// into a separate key under HKCU.
constexpr char kSettings[] = "Software\\Zeq\\Velora\\SearchSuggest";

class SearchProgramTest : public velora::testing::ProgramTest {
 protected:
  // True only when the device tool's send of the key code exits with 0; what the shell did with
  // the key is checked separately, in its error output.
  bool Key(const char* code) { return Device({"send", "key", code}).exitCode == 0; }
  void Set(const char* root, const char* key, const char* name, const char* type, const std::string& value) {
    // Writes one value through the device tool and fails fatally on a nonzero exit, naming the
    // value that was not set.
    ASSERT_EQ(Device({"reg", "set", root, key, name, type, value}).exitCode, 0) << name;
  }

  // The shell, shown on the search page.
  void ShowSearchPage(ChildProcess& shell) {
    ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
    // The home page must be shown first, so that this second start hands its switch-to-page
    // command line to the running shell rather than waiting for one.
    ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://search.page"})).exitCode, 0);
    ASSERT_TRUE(shell.WaitForErrorOutput(kSearch)) << shell.ErrorOutput();
  }
};

TEST_F(SearchProgramTest, SuggestionsComeFromTheServerAndTheSearchGoesToTheBrowser) {
  const int port = velora::testing::FreeLoopbackPort();
  ChildProcess server({velora::testing::ProgramPath("velora-device"),
                       "--device",
                       device_.path().string(),
                       "serve",
                       "suggest",
                       "--port",
                       std::to_string(port)});
  // Waits for the server to print its port before writing the base address, so the shell never
  // queries a port nobody listens on yet.
  ASSERT_TRUE(server.WaitForOutput("port " + std::to_string(port) + "\n"));
  Set("HKLM", kSettings, "SuggestBase", "sz", "http://127.0.0.1:" + std::to_string(port));
  Set("HKLM", kSettings, "Suggest", "sz", "/suggest?client=velora_amp_q=");
  Set("HKLM", kSettings, "GoogleSearch", "sz", "https://search.example.invalid/m/search?v=1.0");
  Set("HKLM", kSettings, "HistoryEnable", "dword", "1");
  Set("HKLM", kSettings, "SuggestEnable", "dword", "1");
  // The ampersand in the sample text shows whether it is escaped: it must reach the server as %26
  // and appear as %26 in the launched search address.
  Set("HKCU", "Software\\Zeq\\Velora", "Search.SampleText", "sz", "r&a");

  ChildProcess shell(Velora());
  ShowSearchPage(shell);
  ASSERT_TRUE(Key("49"));
  // Each query is reported twice: first with no suggestions, then with the server's three; the
  // first number changes to 1 once the earlier search is in the history.
  ASSERT_TRUE(shell.WaitForErrorOutput("search complete 0 0: \n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("search complete 0 3: r&a one|r&a two|r&a three\n")) << shell.ErrorOutput();
  ASSERT_TRUE(server.WaitForOutput("GET\t/suggest?client=velora&q=r%26a\t200\n"));

  ASSERT_TRUE(Key("13"));
  EXPECT_TRUE(AwaitJournal("launch OperaL.exe https://search.example.invalid/m/search?v=1.0&q=r%26a&aq=f&oq=r%26a"));

  // The search is in the history the next query lists.
  ASSERT_TRUE(Key("49"));
  ASSERT_TRUE(shell.WaitForErrorOutput("search complete 1 0: r&a\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("search complete 1 3: r&a|r&a one|r&a two|r&a three\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  // The history must already be in the host file when the shell exits with 0 after SIGTERM.
  EXPECT_EQ(velora::testing::HostFileBytes(u"\\Windows\\search_history"), "r&a\t1\n");
  server.Kill(SIGTERM);
  EXPECT_EQ(server.Wait().exitCode, 0);
}

TEST_F(SearchProgramTest, FavouritesFollowTheBrowsersFile) {
  ChildProcess shell(Velora());
  ShowSearchPage(shell);
  ASSERT_TRUE(Key("50"));
  // The favourites start empty; after each bookmark is added the stale report turns true, and it
  // turns false again once the list has been read.
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites none\n")) << shell.ErrorOutput();
  ASSERT_EQ(Device({"bookmark", "add", "Caf\xC3\xA9", "http://one.invalid/"}).exitCode, 0);
  ASSERT_TRUE(Key("51"));
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites stale true\n")) << shell.ErrorOutput();
  ASSERT_TRUE(Key("50"));
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites 1: Caf\xC3\xA9\n")) << shell.ErrorOutput();
  ASSERT_TRUE(Key("51"));
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites stale false\n")) << shell.ErrorOutput();
  ASSERT_EQ(Device({"bookmark", "add", "Two", "http://two.invalid/"}).exitCode, 0);
  ASSERT_TRUE(Key("51"));
  // Searching only from the last "stale false" keeps the earlier "stale true" line from matching
  // again.
  const size_t before = shell.ErrorOutput().rfind("favorites stale false\n");
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites stale true\n", velora::testing::TestDeadline(), before))
      << shell.ErrorOutput();
  ASSERT_TRUE(Key("50"));
  ASSERT_TRUE(shell.WaitForErrorOutput("favorites 2: Caf\xC3\xA9|Two\n")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
