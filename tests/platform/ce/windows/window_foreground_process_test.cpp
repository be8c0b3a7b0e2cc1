// The foreground window shared with a second, real process on the same
// device root.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/listed_windows.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

// The peer's answers (see window_peer/main.cpp).
constexpr UINT kWhichForeground = WM_USER + 4;
constexpr UINT kMinimise = WM_USER + 5;
constexpr UINT kBringCallerForward = WM_USER + 6;
// The peer's answers to kWhichForeground; the peer can also answer 3 for some other window, which
// no test here expects.
enum PeerForeground { kNone = 0, kPeers = 1, kCallers = 2 };

// Each wParam of a WM_ACTIVATE that reached the caller window's procedure, in arrival order; SetUp
// clears it so every test starts with none.
std::vector<WPARAM> g_activations;

// Records activations, then leaves all handling to the default procedure so the window otherwise
// behaves as usual.
LRESULT CallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) g_activations.push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Each test gets a hidden 1x1 window in this process and a peer process showing a
// "VeloraPeer"/"Start" window on the same device root, so both read the same foreground record.
class WindowForegroundProcessTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    g_activations.clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CallerProc;
    windowClass.lpszClassName = u"VeloraCaller";
    // The class must be registered before CreateWindowExW can name it; TearDown unregisters it so
    // the next SetUp can register it again.
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    caller_ = CreateWindowExW(0, u"VeloraCaller", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(caller_, nullptr);
    peer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start"});
    // Only after "ready" can FindWindowW see the peer's window; if it never comes, the peer's
    // standard error is shown.
    ASSERT_TRUE(peer_->WaitForOutput("ready")) << peer_->Wait().err;
    peerWindow_ = FindWindowW(u"VeloraPeer", u"Start");
    ASSERT_NE(peerWindow_, nullptr);
  }
  void TearDown() override {
    // A test may already have killed the peer; otherwise WM_CLOSE ends its loop and it must exit
    // with code 0.
    if (peer_->Running()) {
      SendMessageW(peerWindow_, WM_CLOSE, 0, 0);
      EXPECT_EQ(peer_->Wait().exitCode, 0);
    }
    // The window is destroyed before its class is unregistered.
    DestroyWindow(caller_);
    UnregisterClassW(u"VeloraCaller", nullptr);
  }
  // Hands the WM_ACTIVATE messages queued for this thread to the procedure.
  static void DispatchQueued() {
    // Only WM_ACTIVATE is taken from the queue; any other queued message stays there.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_ACTIVATE, WM_ACTIVATE, PM_REMOVE)) DispatchMessageW(&message);
  }

  HWND caller_ = nullptr;
  std::unique_ptr<ChildProcess> peer_;
  HWND peerWindow_ = nullptr;
};

// The peer calls SetForegroundWindow on the caller window while handling the sent message. The
// activation arrives as a queued message, so nothing is recorded until DispatchQueued runs.
TEST_F(WindowForegroundProcessTest, AnotherProcessBringsThisProcesssWindowForwardUntilItIsMinimised) {
  ASSERT_EQ(SendMessageW(peerWindow_, kBringCallerForward, 0, 0), TRUE);
  EXPECT_TRUE(g_activations.empty()) << "posted to the owner thread, not called from the listener";
  DispatchQueued();
  EXPECT_EQ(g_activations, std::vector<WPARAM>{MAKEWPARAM(WA_ACTIVE, 0)});
  EXPECT_EQ(GetForegroundWindow(), caller_);
  EXPECT_EQ(SendMessageW(peerWindow_, kWhichForeground, 0, 0), kCallers);

  // The high word of the activation is 1 because the window is minimised. The foreground is then
  // empty for both processes.
  ShowWindow(caller_, SW_MINIMIZE);
  EXPECT_EQ(g_activations.back(), MAKEWPARAM(WA_INACTIVE, 1));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(SendMessageW(peerWindow_, kWhichForeground, 0, 0), kNone);
}

TEST_F(WindowForegroundProcessTest, BringingThePeersWindowForwardDeactivatesThisProcesssWindow) {
  // The caller goes forward first, so moving the peer forward must deactivate it: one active
  // record, then one inactive record.
  ASSERT_TRUE(SetForegroundWindow(caller_));
  ASSERT_TRUE(SetForegroundWindow(peerWindow_));
  EXPECT_TRUE(peer_->WaitForOutput("activate 1 0\n"));
  // The peer tells this process without waiting for it, so that a program
  // stopped or hung here would hold no foreground move up.
  const std::vector<WPARAM> expected = {MAKEWPARAM(WA_ACTIVE, 0), MAKEWPARAM(WA_INACTIVE, 0)};
  // The inactive notice reaches this thread at some later time, so the queue is polled until both
  // records are there.
  EXPECT_TRUE(velora::testing::PollUntil([&] {
    DispatchQueued();
    return g_activations.size() >= expected.size();
  }));
  EXPECT_EQ(g_activations, expected);
  EXPECT_EQ(GetForegroundWindow(), peerWindow_) << "the handle FindWindowW gave";
  EXPECT_EQ(SendMessageW(peerWindow_, kWhichForeground, 0, 0), kPeers);
  EXPECT_FALSE(IsIconic(peerWindow_)) << "another process's window is never minimised here";

  // The peer minimises its own window, and its own procedure prints state 0 with minimised 1.
  SendMessageW(peerWindow_, kMinimise, 0, 0);
  EXPECT_TRUE(peer_->WaitForOutput("activate 0 1\n"));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowForegroundProcessTest, ThePeersWindowIsShownAndMinimisedThere) {
  // ShowWindow returns whether the window was visible before the call, so this call expects false
  // and the later minimise expects true.
  EXPECT_FALSE(ShowWindow(peerWindow_, SW_SHOW)) << "it was hidden";
  ASSERT_TRUE(SetForegroundWindow(peerWindow_));
  EXPECT_TRUE(peer_->WaitForOutput("activate 1 0\n"));
  EXPECT_TRUE(ShowWindow(peerWindow_, SW_MINIMIZE)) << "it was shown";
  EXPECT_TRUE(peer_->WaitForOutput("activate 0 1\n"));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowForegroundProcessTest, ThePeersWindowIsListedWithItsClassAndModuleAboveTheOlderOne) {
  char16_t name[64] = {};
  // The count excludes the terminator: "VeloraPeer" has 10 characters and the module path has 32.
  EXPECT_EQ(GetClassNameW(peerWindow_, name, 64), 10);
  EXPECT_EQ(std::u16string(name), u"VeloraPeer");
  EXPECT_EQ(GetWindowModuleFileNameW(peerWindow_, name, 64), 32u);
  EXPECT_EQ(std::u16string(name), u"\\Program Files\\Velora\\velora.exe");
  // The newer peer window is listed first until SetForegroundWindow moves the caller window to the
  // top.
  EXPECT_EQ(velora::testing::ListedWindows(), (std::vector<HWND>{peerWindow_, caller_}));
  ASSERT_TRUE(SetForegroundWindow(caller_));
  EXPECT_EQ(velora::testing::ListedWindows(), (std::vector<HWND>{caller_, peerWindow_}));
}

// The peer's window belongs to its main thread, whose number is the process id.
TEST_F(WindowForegroundProcessTest, ThePeersWindowNamesItsProcessAndThread) {
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(peerWindow_, &process), static_cast<DWORD>(peer_->pid()));
  EXPECT_EQ(process, static_cast<DWORD>(peer_->pid()));
}

TEST_F(WindowForegroundProcessTest, ADeadOwnersRecordNamesNoWindow) {
  ASSERT_TRUE(SetForegroundWindow(peerWindow_));
  ASSERT_EQ(GetForegroundWindow(), peerWindow_);
  // SIGKILL gives the peer no chance to close its window, so only its dead record remains. Wait
  // reaps the process before the checks.
  peer_->Kill(SIGKILL);
  peer_->Wait();
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(SetForegroundWindow(peerWindow_));
  EXPECT_EQ(GetWindowThreadProcessId(peerWindow_, nullptr), 0u);
}

}  // namespace
