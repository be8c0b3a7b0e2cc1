// The shell on a run folder with no room left, as a phone's storage fills
// up: a shell that is running keeps running and answering while programs
// beside it make windows; one that starts on a full run folder ends with
// the line that says why, not with a crash.
#include <signal.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/small_filesystem.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::SmallFilesystem;

// Room for what the shell puts in run/ at start (its window numbers, record,
// socket, scene and journal), with some to spare.
constexpr size_t kRunBytes = 4 * 1024 * 1024;

LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class FullRunFolderTest : public velora::testing::ProgramTest {
 protected:
  void TearDown() override {
    if (peer_ && peer_->Running()) peer_->Kill(SIGKILL);
    if (shell_ && shell_->Running()) shell_->Kill(SIGKILL);
  }

  std::unique_ptr<ChildProcess> shell_;
  std::unique_ptr<ChildProcess> peer_;
};

TEST_F(FullRunFolderTest, ARunningShellKeepsAnsweringWhileProgramsBesideItMakeWindows) {
  SmallFilesystem run(device_.path() / "run", kRunBytes);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  shell_ = std::make_unique<ChildProcess>(Velora());
  const HWND shell = StartFirst(*shell_);
  ASSERT_NE(shell, nullptr) << shell_->ErrorOutput();
  ASSERT_TRUE(Pings(shell, 5000));

  run.Fill();
  // A program started now has its window, though no record of it can be
  // written; this process makes windows of its own.
  peer_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), "FullPeer", "Full"});
  ASSERT_TRUE(peer_->WaitForErrorOutput("handle ")) << peer_->ErrorOutput();
  // It says that no other program can reach its window, not that it is ready.
  ASSERT_TRUE(peer_->WaitForOutput("unreachable " + std::to_string(ERROR_DISK_FULL) + "\n")) << peer_->Output();
  EXPECT_EQ(peer_->Output().find("ready"), std::string::npos) << peer_->Output();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = QuietProc;
  windowClass.lpszClassName = u"FullRunWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  std::set<uintptr_t> handles{reinterpret_cast<uintptr_t>(shell)};
  std::vector<HWND> made;
  for (int i = 0; i < 200; ++i) {
    const HWND window = CreateWindowExW(0, u"FullRunWindow", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << i << " " << GetLastError();
    EXPECT_TRUE(handles.insert(reinterpret_cast<uintptr_t>(window)).second) << i;
    made.push_back(window);
  }
  EXPECT_EQ(GetWindowRecordError(), static_cast<DWORD>(ERROR_DISK_FULL));

  const ProcessResult ping = Device({"send", "message", "WMVeloraAppPing", "0", "5"});
  EXPECT_EQ(ping.exitCode, 0) << ping.err;
  EXPECT_EQ(ping.out, std::to_string(5 ^ Velora::WindowMessages::kPingConstant) + "\n");
  const ProcessResult home = Device({"send", "home"});
  EXPECT_EQ(home.exitCode, 0) << home.err;
  EXPECT_TRUE(Pings(shell, 5000));
  EXPECT_TRUE(peer_->Running());

  // Once there is room again, the next change of this process's windows
  // reaches the device's other programs.
  run.Free();
  DestroyWindow(made.back());
  made.pop_back();
  EXPECT_EQ(GetWindowRecordError(), static_cast<DWORD>(ERROR_SUCCESS));
  const ProcessResult list = Device({"window", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("FullRunWindow\tpid "), std::string::npos) << list.out;
  for (const HWND window : made) DestroyWindow(window);
  UnregisterClassW(u"FullRunWindow", nullptr);

  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

TEST_F(FullRunFolderTest, AShellAndAProgramStartedWhileTheRunFolderWasFullAreListedOnceRoomReturns) {
  SmallFilesystem run(device_.path() / "run", kRunBytes);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  // The window numbers are there before the folder fills, as on a phone
  // that has run a while: windows are made, only their records fail.
  GetForegroundWindow();
  run.Fill();
  peer_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), "FullPeer", "Full"});
  ASSERT_TRUE(peer_->WaitForErrorOutput("handle ")) << peer_->ErrorOutput();
  shell_ = std::make_unique<ChildProcess>(Velora());
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();

  // Neither program changes a window from here on.
  run.Free();
  std::string listed;
  EXPECT_TRUE(velora::testing::PollUntil([&] {
    const ProcessResult list = Device({"window", "list"});
    listed = list.out + list.err;
    return list.exitCode == 0 && list.out.find("Velora\tpid ") != std::string::npos &&
           list.out.find("FullPeer\tpid ") != std::string::npos;
  })) << listed;
  const ProcessResult home = Device({"send", "home"});
  EXPECT_EQ(home.exitCode, 0) << home.err;
  ASSERT_EQ(Device({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

TEST_F(FullRunFolderTest, AShellStartedOnAFullRunFolderEndsSayingWhy) {
  SmallFilesystem run(device_.path() / "run", kRunBytes);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  run.Fill();
  shell_ = std::make_unique<ChildProcess>(Velora());
  const ProcessResult ended = shell_->Wait();
  // No window can be numbered, so no window is made: the start ends as any
  // start whose window cannot be made, with no signal and no crash report.
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_NE(ended.err.find("window_numbers"), std::string::npos) << ended.err;
}

}  // namespace
