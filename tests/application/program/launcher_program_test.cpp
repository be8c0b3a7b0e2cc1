// The sample launcher page with the shell and velora-device as separate
// processes: the seeded Start Menu, a program installed and removed while
// the page is shown, launching a shortcut, storing a composite entry, and
// the shortcuts' icons from the icon thread.
#include <signal.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "services/launcher/velora_item.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

// These are the lines the shell writes once navigation to each page completes.
constexpr char kHome[] = "Navigate in complete: Velora://home.page";
constexpr char kLauncher[] = "Navigate in complete: Velora://launcher.page";

// Each composite slot's key is this prefix plus the slot number, for example
// "...ProgramLauncher\\2".
constexpr char kComposite[] = "Software\\Zeq\\Velora\\ProgramLauncher\\";

class LauncherProgramTest : public velora::testing::ProgramTest {
 protected:
  // Sends a key code through velora-device. The result is true when the tool exits with status 0,
  // not when the page has handled the key.
  bool Key(const char* code) { return Device({"send", "key", code}).exitCode == 0; }

  // The fixture copies the sample's files only: its composite slots as the
  // sample's registry has them.
  void SeedComposite() {
    // The three slots in stored order. Solitaire's path still points at its old place outside
    // Games.
    const struct {
      const char* slot;
      const char* name;
      const char* path;
    } slots[] = {{"0", "Notes", "\\Windows\\Start Menu\\Programs\\Notes.lnk"},
                 {"1", "Calendar", "\\Windows\\Start Menu\\Programs\\Calendar.lnk"},
                 {"2", "Solitaire", "\\Windows\\Start Menu\\Programs\\Solitaire.lnk"}};
    for (const auto& slot : slots) {
      const std::string key = std::string(kComposite) + slot.slot;
      ASSERT_EQ(Device({"reg", "set", "HKLM", key, "DispName", "sz", slot.name}).exitCode, 0);
      ASSERT_EQ(Device({"reg", "set", "HKLM", key, "Path", "sz", slot.path}).exitCode, 0);
    }
    // Only slot 1, Calendar, is marked read-only.
    ASSERT_EQ(Device({"reg", "set", "HKLM", std::string(kComposite) + "1", "IsReadOnly", "dword", "1"}).exitCode, 0);
  }
};

TEST_F(LauncherProgramTest, TheSeededStartMenuIsListedSortedWithoutWhatItHides) {
  const auto listed = Device({"program", "list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  // Lines are sorted by display name, each with name, a tab and the shortcut's path.
  EXPECT_EQ(listed.out,
            "Calendar\t\\Windows\\Start Menu\\Programs\\Calendar.lnk\n"
            "Notes\t\\Windows\\Start Menu\\Programs\\Notes.lnk\n"
            "Solitaire\t\\Windows\\Start Menu\\Programs\\Games\\Solitaire.lnk\n");
}

TEST_F(LauncherProgramTest, ThePageFollowsInstallsLaunchesAndStores) {
  SeedComposite();
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://launcher.page"})).exitCode, 0);
  // The shortcut list is sorted by name, while the composite list below keeps slot order (Notes,
  // Calendar, Solitaire).
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: shortcuts 3: Calendar|Notes|Solitaire\n")) << shell.ErrorOutput();
  // Solitaire's stored shortcut has moved into Games: the read finds it there.
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: composite 3: Notes|Calendar|Solitaire\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput(
      "launcher: pages 16: Home|Calls|Music|Pictures|Settings|Album|Launcher|Weather|Search|Stock|Ticker|Widgets|"
      "Favourites|Conversation|MMS|Accounts\n"))
      << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput(kLauncher)) << shell.ErrorOutput();
  // Reading the composite wrote the found location back, so slot 2 now holds the Games path.
  EXPECT_EQ(Device({"reg", "get", "HKLM", std::string(kComposite) + "2", "Path"}).out,
            "\\Windows\\Start Menu\\Programs\\Games\\Solitaire.lnk\n");

  // Installing into Tools changes the Start Menu behind the page. Key 82 then makes the page list
  // its shortcuts again, four of them now.
  ASSERT_EQ(Device({"program", "install", "Zeta", "--folder", "Tools"}).exitCode, 0);
  ASSERT_TRUE(Key("82"));
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: shortcuts 4: Calendar|Notes|Solitaire|Zeta\n"))
      << shell.ErrorOutput();

  // Key 76 launches Notes. The trailing 1 reports success, and the journal records exactly one
  // open of its program.
  ASSERT_TRUE(Key("76"));
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: launch Notes 1\n")) << shell.ErrorOutput();
  EXPECT_EQ(JournalCount("open \\Program Files\\Notes\\Notes.exe"), 1);

  ASSERT_EQ(Device({"program", "remove", "Notes"}).exitCode, 0);
  ASSERT_TRUE(Key("82"));
  // After Notes is removed, its shortcut drops from the list, yet key 76 still tries Notes. It
  // reports 0, and the journal shows the failed open of its .lnk.
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: shortcuts 3: Calendar|Solitaire|Zeta\n")) << shell.ErrorOutput();
  ASSERT_TRUE(Key("76"));
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: launch Notes 0\n")) << shell.ErrorOutput();
  EXPECT_EQ(JournalCount("open failed \\Windows\\Start Menu\\Programs\\Notes.lnk"), 1);

  // Key 85 stores an edit of composite slot 0 ("update 0 1"), which the registry then shows as
  // DispName "Edited".
  ASSERT_TRUE(Key("85"));
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: update 0 1\n")) << shell.ErrorOutput();
  EXPECT_EQ(Device({"reg", "get", "HKLM", std::string(kComposite) + "0", "DispName"}).out, "Edited\n");
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// With the device's icon waits shortened: the preload once after the first
// frame, every shortcut's icon on the page (none for a program installed
// without one), the quiet thread's end, and a new thread that serves the
// next listing at once.
TEST_F(LauncherProgramTest, TheShortcutsGetTheirIconsFromTheIconThread) {
  const std::string settings = "Software\\Velora\\Device\\Launcher";
  // A first wait of 0 ms starts the preload at once. After 1000 idle ms the icon thread stops
  // itself, and the test waits for that below.
  ASSERT_EQ(Device({"reg", "set", "HKLM", settings, "IconFirstWaitMs", "dword", "0"}).exitCode, 0);
  ASSERT_EQ(Device({"reg", "set", "HKLM", settings, "IconIdleStopMs", "dword", "1000"}).exitCode, 0);
  // Bare is installed without an icon, so it later reports "icon Bare 0". The preload count of 4
  // is Bare plus the three sample shortcuts.
  ASSERT_EQ(Device({"program", "install", "Bare", "--icon", "none"}).exitCode, 0);
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("Preload Icons. count = 4\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://launcher.page"})).exitCode, 0);
  for (const char* line : {"launcher: icon Bare 0\n",
                           "launcher: icon Calendar 1\n",
                           "launcher: icon Notes 1\n",
                           "launcher: icon Solitaire 1\n",
                           "launcher: icons done 4\n"}) {
    EXPECT_TRUE(shell.WaitForErrorOutput(line)) << line << shell.ErrorOutput();
  }
  // Waiting until row 3 is shown means the earlier rows should be there too. Row 0 is checked on
  // that same scene.
  const auto rows = velora::testing::SceneShowing("item 3 Pages/ShortcutRow\n");
  ASSERT_TRUE(rows.has_value()) << shell.ErrorOutput();
  EXPECT_NE(rows->find("item 0 Pages/ShortcutRow\n"), std::string::npos) << *rows;

  ASSERT_TRUE(shell.WaitForErrorOutput("IconThread: Stop thread automatically\n")) << shell.ErrorOutput();
  ASSERT_EQ(Device({"program", "install", "Zeta"}).exitCode, 0);
  // Later waits search only output written after this size, so lines from the first listing cannot
  // satisfy them.
  const size_t before = shell.ErrorOutput().size();
  ASSERT_TRUE(Key("82"));
  // The one-second bound checks that the new icon thread serves Zeta at once instead of waiting
  // again.
  EXPECT_TRUE(shell.WaitForErrorOutput("launcher: icon Zeta 1\n", std::chrono::seconds(1), before))
      << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("launcher: icons done 5\n", velora::testing::TestDeadline(), before))
      << shell.ErrorOutput();
  const std::string& output = shell.ErrorOutput();
  // A single "Preload Icons." line means the restarted thread did not preload a second time.
  EXPECT_EQ(output.find("Preload Icons."), output.rfind("Preload Icons.")) << output;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

// The test shares the shell's device root, so the page item's write is the
// shell's test command line.
TEST_F(LauncherProgramTest, APageItemSwitchesTheRunningShellToItsPage) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  // Launching a page item writes the shell's test command line under the shared device root. The
  // running shell then switches to pictures.page.
  Zeq::Services::Launcher::VeloraItem pictures;
  pictures.SetPage(u"pictures.page");
  ASSERT_TRUE(pictures.Launch());
  EXPECT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://pictures.page")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
