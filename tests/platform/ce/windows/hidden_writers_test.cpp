// A reader of run/ whose /proc refuses or hides entries: run/ is private to
// its user, so a pid whose entry is another user's, or is kept from this
// user, names no writer of it any more, and its files go; one whose own
// entry cannot be read learns nothing, and removes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/writer_temporaries.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/internal/window_records.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/test_deadline.h"

namespace {

namespace fs = std::filesystem;
using State = ce::ProcessStart::State;

// A pid no process of the test machine has; the seam answers for it.
constexpr pid_t kWriterPid = 4194000;
constexpr uint64_t kWriterStart = 77;

enum class OwnEntry { kReadable, kMissing, kRefused };

struct WriterCase {
  const char* name;
  OwnEntry own;
  ce::ProcessStart writer;  // owner: added to this user's id
  bool removed;
  int readErrno;  // 0: the read succeeds
};

const WriterCase* g_writerCase = nullptr;
ce::ProcessStart g_ownEntry;

ce::ProcessStart AnswerForWriterCase(pid_t pid) {
  if (pid == getpid()) {
    switch (g_writerCase->own) {
      case OwnEntry::kReadable: return g_ownEntry;
      case OwnEntry::kMissing: return ce::ProcessStart{State::kEnded, 0, ENOENT, 0};
      case OwnEntry::kRefused: return ce::ProcessStart{State::kUnknown, 0, EACCES, 0};
    }
  }
  ce::ProcessStart answer = g_writerCase->writer;
  answer.owner += geteuid();
  return answer;
}

class HiddenWritersTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override { ce::ReadProcessStartsThroughForTest(nullptr); }

  fs::path WindowsFolder() const { return ce::RunDirectory() / "windows"; }
};

TEST_F(HiddenWritersTest, AWritersFilesGoOnlyWhenItIsKnownToHaveEndedOrIsAnotherUsers) {
  const WriterCase cases[] = {
      {"gone", OwnEntry::kReadable, {State::kEnded, 0, ENOENT, 0}, true, 0},
      {"kept out (EACCES)", OwnEntry::kReadable, {State::kUnknown, 0, EACCES, 0}, true, 0},
      {"kept out (EPERM)", OwnEntry::kReadable, {State::kUnknown, 0, EPERM, 0}, true, 0},
      {"another user's, its start", OwnEntry::kReadable, {State::kRunning, kWriterStart, 0, 1}, true, 0},
      {"another user's, another start", OwnEntry::kReadable, {State::kRunning, kWriterStart + 1, 0, 1}, true, 0},
      {"this user's, its start", OwnEntry::kReadable, {State::kRunning, kWriterStart, 0, 0}, false, 0},
      {"this user's, another start", OwnEntry::kReadable, {State::kRunning, kWriterStart + 1, 0, 0}, true, 0},
      {"out of descriptors", OwnEntry::kReadable, {State::kUnknown, 0, EMFILE, 0}, false, EMFILE},
      {"no /proc", OwnEntry::kMissing, {State::kEnded, 0, ENOENT, 0}, false, ENOENT},
      {"own entry refused", OwnEntry::kRefused, {State::kUnknown, 0, EPERM, 0}, false, EACCES},
  };
  g_ownEntry = ce::ReadProcessStart(getpid());
  ASSERT_TRUE(g_ownEntry.running());
  ASSERT_TRUE(ce::MakePrivateFolder(WindowsFolder()));
  const fs::path names = ce::RunDirectory() / "names";
  ASSERT_TRUE(ce::MakePrivateFolder(names));
  const std::string writer = std::to_string(kWriterPid) + "-" + std::to_string(kWriterStart);
  const fs::path record = WindowsFolder() / (writer + ".windows");
  const fs::path socket = WindowsFolder() / (writer + ".sock");
  const fs::path temporary = names / ("name." + writer + ".a1b2c3");
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& planted : {record, socket, temporary}) std::ofstream(planted) << "left";
    g_writerCase = &c;
    ce::ReadProcessStartsThroughForTest(&AnswerForWriterCase);
    const ce::detail::OtherRecords read = ce::detail::ReadOtherRecords();
    ce::RemoveEndedWritersTemporaries(names);
    ce::ReadProcessStartsThroughForTest(nullptr);
    EXPECT_EQ(read.error, c.readErrno == 0 ? static_cast<DWORD>(ERROR_SUCCESS) : ce::ErrorFromErrno(c.readErrno));
    EXPECT_TRUE(read.records.empty());
    for (const fs::path& planted : {record, socket, temporary}) {
      EXPECT_EQ(fs::exists(planted), !c.removed) << planted;
    }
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
  // Pid 1 is root's, and its entry is closed to the child.
  const fs::path stale = WindowsFolder() / "1-12345.windows";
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
// window whose handle the parent claimed for pid 1 (root's). The slot's
// number plus one is the exit status; 0 for none; 255 when such a child
// cannot be made here.
int ClaimBesideRootsSlot() {
  if (!velora::testing::EnterHiddenProcAs(velora::testing::kHiddenProcUser)) return 255;
  const uint32_t slot = ce::detail::ClaimOrderSlot({static_cast<uint32_t>(getpid()), kClaimedHandle});
  return slot == ce::detail::kNoOrderSlot ? 0 : static_cast<int>(slot % 254) + 1;
}

// A slot of the z-order held under another user's pid was left by an ended
// program of this user's whose pid that user's program has now: the words lie
// in a run/ private to this user, so no other user's program holds a slot.
TEST_F(HiddenWritersTest, AZOrderSlotHeldUnderAnotherUsersPidIsFree) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  const uint32_t rootsSlot = ce::detail::ClaimOrderSlot({1, kClaimedHandle});
  ASSERT_NE(rootsSlot, ce::detail::kNoOrderSlot);
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), velora::testing::kHiddenProcUser));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ClaimBesideRootsSlot());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(rootsSlot % 254) + 1);
}

}  // namespace
