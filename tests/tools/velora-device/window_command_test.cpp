// velora-device window open|close|list and journal, each run as its own
// process; the windows are held by companion processes that outlive it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class WindowCommandTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override {
    for (const char* className : {"Notes", "Memo"}) {
      if (FindWindowW(std::u16string(className, className + std::strlen(className)).c_str(), nullptr) != nullptr) {
        Run({"window", "close", className});
      }
    }
  }

  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }

  // A bash script that runs `window open Notes` as "$@".
  std::vector<std::string> ScriptOpeningNotes(const std::string& script) {
    return {"/bin/bash",
            "-c",
            script,
            "bash",
            ProgramPath("velora-device"),
            "--device",
            device_.path().string(),
            "window",
            "open",
            "Notes"};
  }

  // The classes `window list` prints, top first.
  std::vector<std::string> Listed() {
    const ProcessResult listed = Run({"window", "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<std::string> classes;
    size_t at = 0;
    while (at < listed.out.size()) {
      const size_t end = listed.out.find('\n', at);
      classes.push_back(listed.out.substr(at, listed.out.find('\t', at) - at));
      at = end + 1;
    }
    return classes;
  }
};

// On a read-only device root the companion's quit message, registered when
// the companion started, is found without writing: the window goes at once.
TEST_F(WindowCommandTest, ACompanionsWindowClosesOnAReadOnlyRoot) {
  ASSERT_EQ(Run({"window", "open", "Notes"}).exitCode, 0);
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const ProcessResult closed =
      RunProgram({ProgramPath("velora-device"), "--device", view.path().string(), "window", "close", "Notes"});
  EXPECT_EQ(closed.exitCode, 0) << closed.err;
  EXPECT_EQ(closed.err.find("velora-device:"), std::string::npos) << closed.err;
  EXPECT_EQ(FindWindowW(u"Notes", nullptr), nullptr);
}

TEST_F(WindowCommandTest, OpenedWindowsOutliveTheCommandAndAreListedTopFirstUntilClosed) {
  ASSERT_EQ(Run({"window", "open", "Notes"}).exitCode, 0);
  ASSERT_EQ(Run({"window", "open", "Memo", "--title", "Shopping"}).exitCode, 0);
  EXPECT_NE(FindWindowW(u"Memo", u"Shopping"), nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Memo", "Notes"}));

  ASSERT_EQ(Run({"window", "close", "Notes"}).exitCode, 0);
  EXPECT_EQ(FindWindowW(u"Notes", nullptr), nullptr);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Memo"});
  const ProcessResult again = Run({"window", "close", "Notes"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, "velora-device: no window of class Notes\n");
}

TEST_F(WindowCommandTest, AWindowOwnedByTheShellNeedsAShell) {
  const ProcessResult opened = Run({"window", "open", "Notes", "--owner", "shell"});
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_NE(opened.err.find("no shell is running"), std::string::npos) << opened.err;
  EXPECT_EQ(FindWindowW(u"Notes", nullptr), nullptr);
}

TEST_F(WindowCommandTest, TheJournalShowsWhatTheWindowGot) {
  ASSERT_EQ(Run({"window", "open", "Notes", "--ignore-close"}).exitCode, 0);
  const HWND notes = FindWindowW(u"Notes", nullptr);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(SendMessageW(notes, WM_CLOSE, 5, -6), 0);
  std::u16string text = u"hello";
  COPYDATASTRUCT data{3, static_cast<DWORD>(text.size() * 2), text.data()};
  SendMessageW(notes, WM_COPYDATA, 4026, reinterpret_cast<LPARAM>(&data));
  const ProcessResult journal = Run({"journal"});
  EXPECT_EQ(journal.exitCode, 0);
  // In this order; the window's own messages (a paint) may come between.
  const size_t close = journal.out.find("window Notes 16 5 -6\n");
  ASSERT_NE(close, std::string::npos) << journal.out;
  EXPECT_NE(journal.out.find("window Notes copydata 4026 3 hello\n", close), std::string::npos) << journal.out;
  EXPECT_TRUE(IsWindow(notes)) << "it ignores closes";
}

// A command that has a descriptor or none to spare cannot read the device's
// windows: it says so, and the windows stay as they were.
TEST_F(WindowCommandTest, ACommandShortOfDescriptorsSaysItCouldNotLookAndLeavesTheWindowsAlone) {
  ASSERT_EQ(Run({"window", "open", "Notes"}).exitCode, 0);
  struct Case {
    std::vector<std::string> words;
    std::string said;
  };
  // The device's window numbers are there already, as on a device in use:
  // the window can be made, but not published.
  ASSERT_EQ(Run({"window", "open", "Memo"}).exitCode, 0);
  ASSERT_EQ(Run({"window", "close", "Memo"}).exitCode, 0);
  const std::vector<Case> cases = {
      {{"window", "list"}, "velora-device: cannot read the device's windows: out of descriptors (error 4)\n"},
      {{"window", "close", "Notes"},
       "velora-device: cannot look for the window of class Notes: out of descriptors (error 4)\n"},
      {{"send", "close"}, "velora-device: cannot look for the shell: out of descriptors (error 4)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {ProgramPath("velora-device"), "--device", device_.path().string()};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ProcessResult result = RunProgram(velora::testing::WithDescriptorLimit(4, words));
    EXPECT_EQ(result.exitCode, 1) << c.words[0] << " " << c.words[1];
    EXPECT_EQ(result.err, c.said);
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
  EXPECT_EQ(Run({"window", "close", "Notes"}).exitCode, 0) << "the window still answers";
}

// The window's program outlives the command but not the caller's output: a
// command substitution of `window open` returns once the window is up, with
// what the command printed, while the window stays.
TEST_F(WindowCommandTest, OpenInsideACommandSubstitutionReturnsOnceTheWindowIsUp) {
  ChildProcess caller(ScriptOpeningNotes("out=$(\"$@\" 2>&1); echo \"status $? [$out]\""));
  EXPECT_TRUE(caller.WaitForOutput("status 0 []\n")) << caller.Output() << caller.ErrorOutput();
  EXPECT_EQ(caller.Wait().exitCode, 0);
  EXPECT_NE(FindWindowW(u"Notes", nullptr), nullptr);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
}

// A script's own descriptor (as a test runner keeps one open for its
// children) is not held by the window's program: the substitution that
// reads it returns once the window is up, not once the window closes.
TEST_F(WindowCommandTest, OpenReturnsAtOnceWhenTheCallerLeftADescriptorOfItsOwnOpen) {
  const std::string said = (device_.path() / "said").string();
  ChildProcess caller(
      ScriptOpeningNotes("out=$( { \"$@\" > \"$said\" 2>&1; echo \"status $?\"; } 9>&1 ); echo \"[$out]\""),
      {"said=" + said});
  EXPECT_TRUE(caller.WaitForOutput("[status 0]\n")) << caller.Output() << caller.ErrorOutput();
  EXPECT_EQ(caller.Wait().exitCode, 0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
}

// A caller with more than 1,024 descriptors open: what the command waits on
// is numbered above them, and the window still comes up.
TEST_F(WindowCommandTest, OpenWorksForACallerWithMoreThanAThousandDescriptorsOpen) {
  ChildProcess caller(ScriptOpeningNotes(
      "ulimit -S -n 4096 || exit 3; for fd in $(seq 3 1100) 1500; do eval \"exec $fd</dev/null\"; done; "
      "\"$@\"; echo \"status $?\""));
  const ProcessResult result = caller.Wait();
  if (result.exitCode == 3) GTEST_SKIP() << "the limit on descriptors cannot be raised to 4,096: " << result.err;
  EXPECT_EQ(result.out, "status 0\n") << result.err;
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
}

// A window that no other program could find or close is no window opened:
// the command fails with the reason, and the program that made it ends.
TEST_F(WindowCommandTest, OpenOfAWindowNoOtherProgramCanReachFailsWithTheReasonAndLeavesNoProgram) {
  const std::filesystem::path windows = device_.path() / "run" / "windows";
  const std::filesystem::path elsewhere = device_.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
  // The device's window numbers are there already, as on a device in use:
  // the window can be made, but not published.
  ASSERT_EQ(Run({"window", "open", "Memo"}).exitCode, 0);
  ASSERT_EQ(Run({"window", "close", "Memo"}).exitCode, 0);
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int descriptorLimit;  // 0 for none
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"FiveDescriptors", [] {}, 5, "out of descriptors (error 4)"},
      {"WindowsFolderALink",
       [&] {
         std::filesystem::remove_all(windows);
         std::filesystem::create_directory_symlink(elsewhere, windows);
       },
       0,
       "access denied (error 5)"},
  };
  for (const Case& c : cases) {
    c.prepare();
    const std::vector<std::string> open = {
        ProgramPath("velora-device"), "--device", device_.path().string(), "window", "open", "Notes"};
    const ProcessResult opened =
        RunProgram(c.descriptorLimit == 0 ? open : velora::testing::WithDescriptorLimit(c.descriptorLimit, open));
    EXPECT_EQ(opened.exitCode, 1) << c.name;
    EXPECT_EQ(opened.err,
              std::string("velora-device: the window did not come up: velora-fake-window: no other program can reach "
                          "its windows: ") +
                  c.reason + "\n")
        << c.name;
    EXPECT_EQ(velora::testing::ProcessesWith({"velora-fake-window", device_.path().string()}).size(), 0u) << c.name;
  }
  std::filesystem::remove(windows);
  EXPECT_EQ(Listed(), std::vector<std::string>{});
}

// The same where run/ has no room left for the window's record, as a
// phone's storage fills up.
TEST_F(WindowCommandTest, OpenOnAFullRunFolderFailsWithTheReasonAndLeavesNoProgram) {
  velora::testing::SmallFilesystem run(device_.path() / "run", 4 * 1024 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ASSERT_EQ(Run({"window", "open", "Memo"}).exitCode, 0);
  ASSERT_EQ(Run({"window", "close", "Memo"}).exitCode, 0);
  run.Fill();
  const ProcessResult opened = Run({"window", "open", "Notes"});
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_EQ(opened.err,
            "velora-device: the window did not come up: velora-fake-window: no other program can reach its windows: "
            "the disk is full (error " +
                std::to_string(ERROR_DISK_FULL) + ")\n");
  EXPECT_TRUE(velora::testing::ProcessesWith({"velora-fake-window", device_.path().string()}).empty());
  run.Free();
  EXPECT_EQ(Listed(), std::vector<std::string>{});
}

// A FIFO put in the place of a running program's record hangs no look-up:
// `window list` leaves that program's windows out and lists the others.
TEST_F(WindowCommandTest, AFifoInTheirRecordsPlaceLeavesOneProgramsWindowsOut) {
  ASSERT_EQ(Run({"window", "open", "Notes"}).exitCode, 0);
  ASSERT_EQ(Run({"window", "open", "Memo"}).exitCode, 0);
  const ProcessResult listed = Run({"window", "list"});
  const size_t memo = listed.out.find("Memo\tpid ");
  ASSERT_NE(memo, std::string::npos) << listed.out;
  const std::string pid = listed.out.substr(memo + 9, listed.out.find('\n', memo) - memo - 9);
  std::filesystem::path record;
  for (const auto& entry : std::filesystem::directory_iterator(ce::RunDirectory() / "windows")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(pid + "-") && name.ends_with(".windows")) record = entry.path();
  }
  ASSERT_FALSE(record.empty()) << pid;
  std::filesystem::remove(record);
  ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
  std::filesystem::remove(record);
  ASSERT_EQ(kill(std::stoi(pid), SIGTERM), 0);
}

}  // namespace
