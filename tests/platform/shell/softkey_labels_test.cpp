/*
 * Checks how softkey labels are published to a file in the run folder, read back and withdrawn,
 * and when a reader must reject them. The file holds a writer line naming the publishing process,
 * followed by exactly two label lines. The reader accepts the file only while that writer is a
 * live process it can see. Publisher forks a child that publishes and then stays alive until
 * released, so tests can read the labels of another live process and can then end it.
 */
#include "platform/shell/softkey_labels.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/run_file_writer.h"

namespace {

using SoftkeyLabelsTest = velora::testing::DeviceTest;

// The file that every publish, read and withdraw here works on.
std::filesystem::path LabelsFile() { return ce::RunDirectory() / "softkeys"; }

// Binary mode, so the bytes land exactly as given.
void WriteLabelsFile(const std::string& text) { std::ofstream(LabelsFile(), std::ios::binary) << text; }

// A child process that publishes the labels and waits until the pipe closes.
class Publisher {
 public:
  // The child reports whether publishing succeeded as one byte, then reads toChild until the
  // parent closes its write end. The constructor waits for that byte, so the labels are on disk
  // before the test reads them.
  explicit Publisher(const shell::SoftkeyLabels& labels) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(fromChild), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      const char ok = shell::PublishSoftkeyLabels(labels) ? '1' : '0';
      if (write(fromChild[1], &ok, 1) != 1) _exit(2);
      char ignored;
      while (read(toChild[0], &ignored, 1) > 0) {
      }
      // _exit skips the exit handlers and static destructors the child inherited from the test
      // process.
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    release_ = toChild[1];
    char ok = '0';
    EXPECT_EQ(read(fromChild[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    close(fromChild[0]);
  }
  ~Publisher() { End(); }

  // Closing the write end gives the child end-of-file so it exits, and waitpid then reaps it.
  // Setting pid_ to -1 makes the destructor's later call do nothing.
  void End() {
    if (pid_ <= 0) return;
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST_F(SoftkeyLabelsTest, NothingPublishedIsNoLabels) { EXPECT_FALSE(shell::ReadSoftkeyLabels()); }

TEST_F(SoftkeyLabelsTest, LabelsOfAnotherLiveProcessAreRead) {
  Publisher publisher({u"Back", u"Men\u00FC"});
  const auto labels = shell::ReadSoftkeyLabels();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->left, u"Back");
  EXPECT_EQ(labels->right, u"Men\u00FC");
}

// The file outlives its writer, yet the reader refuses it once that pid has ended.
TEST_F(SoftkeyLabelsTest, LabelsOfAnEndedProcessAreNotShown) {
  Publisher publisher({u"Back", u"Menu"});
  publisher.End();
  EXPECT_TRUE(std::filesystem::exists(LabelsFile()));
  EXPECT_FALSE(shell::ReadSoftkeyLabels());
}

// The child's publish replaces this process's labels, so withdrawing here must leave the child's
// file in place.
TEST_F(SoftkeyLabelsTest, WithdrawingLeavesTheLabelsOfAnotherProcess) {
  ASSERT_TRUE(shell::PublishSoftkeyLabels({u"Mine", u""}));
  Publisher publisher({u"Theirs", u""});
  EXPECT_TRUE(shell::WithdrawSoftkeyLabels());
  const auto labels = shell::ReadSoftkeyLabels();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->left, u"Theirs");
}

// run/ is private to its user: a pid whose /proc entry is hidden from the
// reader and that it may not signal is another user's process now, and the
// labels' writer has ended.
TEST_F(SoftkeyLabelsTest, LabelsUnderAnotherUsersPidAreNotShown) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  std::filesystem::create_directories(ce::RunDirectory());
  // The writer line names pid 1, which the reader below can neither see in /proc nor signal.
  WriteLabelsFile(velora::testing::RunFileWriterLine(1) + "Back\nMenu\n");
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), velora::testing::kHiddenProcUser));
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    // Only the child becomes the other user, so the test process keeps its own rights for waitpid
    // and teardown.
    if (!velora::testing::EnterHiddenProcAs(velora::testing::kHiddenProcUser)) _exit(2);
    _exit(shell::ReadSoftkeyLabels() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the labels were shown; 2: the reader could not be made";
}

TEST_F(SoftkeyLabelsTest, PublishingMakesAMissingRunFolder) {
  std::filesystem::remove_all(ce::RunDirectory());
  ASSERT_TRUE(shell::PublishSoftkeyLabels({u"A", u"B"}));
  ASSERT_TRUE(shell::ReadSoftkeyLabels());
  EXPECT_EQ(shell::ReadSoftkeyLabels()->right, u"B");
}

TEST_F(SoftkeyLabelsTest, PublishingIntoAnUnusableRunFolderFails) {
  std::filesystem::remove_all(ce::RunDirectory());
  // The run folder is now a regular file, so no labels file can be made inside it.
  std::ofstream(ce::RunDirectory()) << "not a folder";
  EXPECT_FALSE(shell::PublishSoftkeyLabels({u"A", u"B"}));
}

// The cases are an empty file, one label or three instead of two, a pid with trailing text, a bare
// pid, pid 0 or -1, and an empty writer line.
class MalformedLabelsTest : public SoftkeyLabelsTest, public ::testing::WithParamInterface<std::string> {};

// WRITER stands for this live process's name, PID for its bare pid.
TEST_P(MalformedLabelsTest, IsNoLabels) {
  // "WRITER\n" is 7 characters and "PID" is 3: these are the lengths replaced below.
  std::string text = GetParam();
  const std::string writer = velora::testing::RunFileWriterLine(getpid());
  if (text.starts_with("WRITER\n")) text.replace(0, 7, writer);
  if (text.starts_with("PID")) text.replace(0, 3, std::to_string(getpid()));
  WriteLabelsFile(text);
  EXPECT_FALSE(shell::ReadSoftkeyLabels());
}

// Each case names this live process, so only the shape can make it fail. A
// bare pid is what an earlier version wrote.
INSTANTIATE_TEST_SUITE_P(Files, MalformedLabelsTest,
                         ::testing::Values("", "WRITER\nBack\n", "WRITER\nBack\nMenu\nMore\n", "PIDx\nBack\nMenu\n",
                                           "PID\nBack\nMenu\n", "0\nBack\nMenu\n", "-1\nBack\nMenu\n",
                                           "\nBack\nMenu\n"));

// What was put in the labels' place instead of a file is no labels, at once,
// and is named once.
TEST_F(SoftkeyLabelsTest, AFifoInTheirPlaceIsNoLabelsAndIsNamedOnce) {
  std::filesystem::create_directories(ce::RunDirectory());
  ASSERT_EQ(mkfifo(LabelsFile().c_str(), 0600), 0);
  // Captures debug output during the three reads so the test can count how often the file's path
  // is named.
  const ce::DebugOutputCapture debug(true);
  for (int read = 0; read < 3; ++read) EXPECT_FALSE(shell::ReadSoftkeyLabels());
  const std::u16string text = debug.Text();
  const std::u16string name = ce::Utf8ToUtf16(LabelsFile().string());
  const size_t first = text.find(name);
  EXPECT_NE(first, std::u16string::npos) << ce::Utf16ToUtf8(text);
  // Searching again from just past the first hit must find nothing: the path is named once across
  // all three reads.
  EXPECT_EQ(text.find(name, first + 1), std::u16string::npos) << ce::Utf16ToUtf8(text);
}

TEST_F(SoftkeyLabelsTest, WellFormedFileOfThisProcessIsRead) {
  // The empty line after Back is an empty right label, not a missing one.
  WriteLabelsFile(velora::testing::RunFileWriterLine(getpid()) + "Back\n\n");
  const auto labels = shell::ReadSoftkeyLabels();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->left, u"Back");
  EXPECT_EQ(labels->right, u"");
}

}  // namespace
