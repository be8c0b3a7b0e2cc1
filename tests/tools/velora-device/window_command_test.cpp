// velora-device window open|close|list and journal, each run as its own
// process; the windows are held by companion processes that outlive it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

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
  const std::vector<Case> cases = {
      {{"window", "list"}, "velora-device: cannot read the device's windows (error 4)\n"},
      {{"window", "close", "Notes"}, "velora-device: cannot look for the window of class Notes (error 4)\n"},
      {{"send", "close"}, "velora-device: cannot look for the shell (error 4)\n"},
  };
  for (const Case& c : cases) {
    // Descriptors the test runner left open (a build tool's job pipes) would
    // take the one left below the limit: they are closed first.
    std::vector<std::string> words = {"/bin/sh",
                                      "-c",
                                      "exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; ulimit -n 4 && exec \"$@\"",
                                      "sh",
                                      ProgramPath("velora-device"),
                                      "--device",
                                      device_.path().string()};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ProcessResult result = RunProgram(words);
    EXPECT_EQ(result.exitCode, 1) << c.words[0] << " " << c.words[1];
    EXPECT_EQ(result.err, c.said);
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  EXPECT_EQ(Listed(), std::vector<std::string>{"Notes"});
  EXPECT_EQ(Run({"window", "close", "Notes"}).exitCode, 0) << "the window still answers";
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
