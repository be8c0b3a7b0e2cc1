// A reader of run/ whose /proc refuses, hides or cannot tell a writer: run/
// is private to its user, so a pid that the kernel says is another user's
// (kill answers EPERM) names no writer of it any more, and its files go; a
// pid of this user whose start cannot be read, and a writer of another pid
// namespace, keep their files unless their socket refuses connections, as
// an ended writer's does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/writer_temporaries.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/window_sockets.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/judged_writer.h"
#include "tests/support/test_deadline.h"

namespace {

namespace fs = std::filesystem;
using State = ce::ProcessStart::State;

using velora::testing::WriterSocket;
using velora::testing::WriterSpace;

struct WriterCase {
  const char* name;
  velora::testing::JudgedWriter writer;
  bool removed;
  int readErrno;  // 0: the read succeeds
  // Whether its temporaries go too: they are judged by the pid alone, as
  // their writer may have no socket.
  bool temporaryRemoved = removed;
};

class HiddenWritersTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override {
    ce::ReadProcessStartsThroughForTest(nullptr);
    ce::AskSignalsThroughForTest(nullptr);
  }

  fs::path WindowsFolder() const { return ce::RunDirectory() / "windows"; }
};

TEST_F(HiddenWritersTest, AWritersFilesGoOnlyWhenItIsKnownToHaveEnded) {
  const ce::ProcessStart itsStart{State::kRunning, velora::testing::kJudgedWriterStart, 0};
  const ce::ProcessStart laterStart{State::kRunning, velora::testing::kJudgedWriterStart + 1, 0};
  const ce::ProcessStart noEntry{State::kEnded, 0, ENOENT};
  const ce::ProcessStart zombie{State::kEnded, 0, 0};
  const ce::ProcessStart refused{State::kUnknown, 0, EPERM};
  const ce::ProcessStart closed{State::kUnknown, 0, EACCES};
  const ce::ProcessStart noDescriptor{State::kUnknown, 0, EMFILE};
  const WriterCase cases[] = {
      {"gone", {WriterSpace::kThis, noEntry, ESRCH, WriterSocket::kNone}, true, 0},
      {"a zombie", {WriterSpace::kThis, zombie, 0, WriterSocket::kNone}, true, 0},
      {"running with its start", {WriterSpace::kThis, itsStart, 0, WriterSocket::kNone}, false, 0},
      {"a later process with its pid", {WriterSpace::kThis, laterStart, 0, WriterSocket::kListening}, true, 0},
      {"entry refused, another user's pid", {WriterSpace::kThis, refused, EPERM, WriterSocket::kListening}, true, 0},
      {"entry hidden, another user's pid", {WriterSpace::kThis, noEntry, EPERM, WriterSocket::kListening}, true, 0},
      {"entry refused, this user's, listening", {WriterSpace::kThis, closed, 0, WriterSocket::kListening}, false, 0},
      {"entry hidden, this user's, listening", {WriterSpace::kThis, noEntry, 0, WriterSocket::kListening}, false, 0},
      {"entry refused, this user's, no socket", {WriterSpace::kThis, refused, 0, WriterSocket::kNone}, false, 0},
      {"entry refused, this user's, socket refuses",
       {WriterSpace::kThis, refused, 0, WriterSocket::kRefusing},
       true,
       0,
       false},
      {"out of descriptors", {WriterSpace::kThis, noDescriptor, 0, WriterSocket::kNone}, false, EMFILE},
      {"another namespace, listening", {WriterSpace::kAnother, noEntry, ESRCH, WriterSocket::kListening}, false, 0},
      {"another namespace, no socket", {WriterSpace::kAnother, noEntry, ESRCH, WriterSocket::kNone}, false, 0},
      {"another namespace, socket refuses",
       {WriterSpace::kAnother, itsStart, 0, WriterSocket::kRefusing},
       true,
       0,
       false},
      {"an unknown namespace, listening", {WriterSpace::kUnknown, laterStart, 0, WriterSocket::kListening}, false, 0},
      {"an unknown namespace, socket refuses",
       {WriterSpace::kUnknown, itsStart, 0, WriterSocket::kRefusing},
       true,
       0,
       false},
  };
  ASSERT_TRUE(ce::MakePrivateFolder(WindowsFolder()));
  const fs::path names = ce::RunDirectory() / "names";
  ASSERT_TRUE(ce::MakePrivateFolder(names));
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ce::FolderWriter writer = velora::testing::FolderWriterIn(c.writer.space);
    const fs::path record = WindowsFolder() / (ce::NameOf(writer) + ".windows");
    const fs::path temporary = names / ("name." + ce::NameOf(writer) + ".a1b2c3");
    std::vector<fs::path> planted = {record};
    for (const fs::path& path : {record, temporary}) std::ofstream(path) << "left";
    if (c.writer.socket != WriterSocket::kNone) planted.push_back(ce::WindowSocketPath(writer));
    velora::testing::JudgedWriterSeams seams(c.writer);
    seams.Judging();
    const ce::detail::OtherRecords read = ce::detail::ReadOtherRecords();
    ce::RemoveEndedWritersTemporaries(names);
    seams.Judged();
    EXPECT_EQ(read.error, c.readErrno == 0 ? static_cast<DWORD>(ERROR_SUCCESS) : ce::ErrorFromErrno(c.readErrno));
    EXPECT_TRUE(read.records.empty());
    for (const fs::path& path : planted) {
      EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed) << path;
      fs::remove(path);
    }
    EXPECT_EQ(fs::exists(temporary), !c.temporaryRemoved);
    fs::remove(temporary);
  }
}

// In a forked child that is another user's on a /proc with hidepid=1: makes
// a window and looks it up across the device. 0 when found; 77 when such a
// child cannot be made here.
int FindOwnWindowOnHiddenProc() {
  if (!velora::testing::EnterHiddenProcAs(velora::testing::kHiddenProcUser)) return 77;
  const auto procedure = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return DefWindowProcW(window, message, wParam, lParam);
  };
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = u"HiddenProcWindow";
  if (RegisterClassW(&windowClass) == 0) return 1;
  const HWND window = CreateWindowExW(0, u"HiddenProcWindow", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 2;
  if (GetWindowRecordError() != ERROR_SUCCESS) return 3;
  SetLastError(ERROR_SUCCESS);
  if (FindWindowW(u"HiddenProcWindow", nullptr) != window) return GetLastError() == ERROR_SUCCESS ? 4 : 5;
  return 0;
}

TEST_F(HiddenWritersTest, AnotherUsersProgramOnAHiddenProcFindsWindowsBesideAStaleRecordOfPidOne) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  ASSERT_TRUE(ce::MakePrivateFolder(WindowsFolder()));
  // Pid 1 is root's: the child may not signal it, and its entry is closed
  // to the child.
  const fs::path stale = WindowsFolder() / (ce::NameOf({1, 12345, ce::OwnPidNamespace()}) + ".windows");
  std::ofstream(stale) << "left";
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), velora::testing::kHiddenProcUser));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(FindOwnWindowOnHiddenProc());
  int status = 0;
  const bool ended = velora::testing::PollUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  // 4: no window found; 5: the look-up failed.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(stale));
}

constexpr uint32_t kClaimedHandle = 0x70000000;

// In a forked child that is another user's: claims the z-order slot of a
// window whose handle the parent claimed for pid 1 (root's), and writes the
// slot it got to `answer`. Exits with 0, or 1 when such a child cannot be
// made here.
int ClaimBesideRootsSlot(int answer) {
  if (!velora::testing::EnterHiddenProcAs(velora::testing::kHiddenProcUser)) return 1;
  const uint32_t slot = ce::detail::ClaimOrderSlot({static_cast<uint32_t>(getpid()), kClaimedHandle});
  return write(answer, &slot, sizeof slot) == static_cast<ssize_t>(sizeof slot) ? 0 : 1;
}

// A slot of the z-order held under another user's pid was left by an ended
// program of this user's whose pid that user's program has now: the words lie
// in a run/ private to this user, so no other user's program holds a slot.
TEST_F(HiddenWritersTest, AZOrderSlotHeldUnderAnotherUsersPidIsFree) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  const uint32_t rootsSlot = ce::detail::ClaimOrderSlot({1, kClaimedHandle});
  ASSERT_NE(rootsSlot, ce::detail::kNoOrderSlot);
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), velora::testing::kHiddenProcUser));
  int answer[2];
  ASSERT_EQ(pipe2(answer, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ClaimBesideRootsSlot(answer[1]));
  close(answer[1]);
  uint32_t slot = ce::detail::kNoOrderSlot;
  const ssize_t got = read(answer[0], &slot, sizeof slot);
  close(answer[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof slot));
  EXPECT_EQ(slot, rootsSlot);
}

}  // namespace
