// A program stopped (SIGSTOP) at each point where it changes what the
// device's processes share: a window handle or z-order stamp taken and not yet
// recorded, its record or a registered message's number file or name file
// written beside its place and not yet put there, the foreground moved and
// nobody told yet, a registered message's or an icon's number taken, a named
// mutex being made. Meanwhile the other programs make, find, list, raise and
// close windows, register messages, number icons and make mutexes, each
// within a second; no handle or number is given twice, and once the stopped
// program goes on it finishes with what the others see.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/listed_windows.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::IsStopped;
using velora::testing::ListedWindows;
using velora::testing::PollUntil;
using velora::testing::ProgramPath;

// However loaded the machine, none of these calls waits on another program:
// a second is hundreds of times what each takes.
constexpr auto kPromptCall = std::chrono::seconds(1);

struct StopPoint {
  const char* name;
  const char* point;
  const char* action;
  const char* argument;
};

void PrintTo(const StopPoint& p, std::ostream* out) { *out << p.name; }

constexpr char16_t kStoppedShared[] = u"StoppedChangeShared";
constexpr char16_t kStoppedPicture[] = u"\\My Documents\\stopped.png";
constexpr char16_t kStoppedMutex[] = u"StoppedChangeMutex";

LRESULT StoppedChangeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// How long `call` took.
std::chrono::milliseconds Took(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

bool IsListedWindow(HWND window) {
  const std::vector<HWND> listed = ListedWindows();
  return std::find(listed.begin(), listed.end(), window) != listed.end();
}

// The number after "WORD " in what a program printed; 0 when there is none.
uint64_t PrintedNumber(const std::string& output, const std::string& word) {
  const size_t at = output.find(word + " ");
  return at == std::string::npos ? 0 : std::stoull(output.substr(at + word.size() + 1));
}

class StoppedChangeTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<StopPoint> {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StoppedChangeProc;
    windowClass.lpszClassName = u"StoppedChangeLocal";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"StoppedChangeLocal", nullptr);
  }

  HWND Make() {
    const HWND window = CreateWindowExW(
        0, u"StoppedChangeLocal", u"Local", WS_VISIBLE, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(window);
    return window;
  }

  std::vector<HWND> made_;
};

TEST_P(StoppedChangeTest, OthersNeitherWaitNorLoseAnythingAndItFinishesOnceItGoesOn) {
  const StopPoint& p = GetParam();
  ChildProcess stopped({ProgramPath("test-change-stopper"), device_.path().string(), p.point, p.action, p.argument});
  ASSERT_TRUE(stopped.WaitForOutput(std::string("at ") + p.point)) << stopped.ErrorOutput();
  ASSERT_TRUE(PollUntil([&] { return IsStopped(stopped.pid()); }));

  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "StoppedChangePeer", "Peer"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.ErrorOutput();

  HWND own = nullptr;
  EXPECT_LT(Took([&] { own = Make(); }), kPromptCall);
  ASSERT_NE(own, nullptr);
  HWND found = nullptr;
  EXPECT_LT(Took([&] { found = FindWindowW(u"StoppedChangePeer", u"Peer"); }), kPromptCall);
  ASSERT_NE(found, nullptr);
  BOOL raised = FALSE;
  EXPECT_LT(Took([&] { raised = SetForegroundWindow(own); }), kPromptCall);
  EXPECT_TRUE(raised);
  EXPECT_EQ(GetForegroundWindow(), own);
  HWND passing = nullptr;
  EXPECT_LT(Took([&] {
              passing = Make();
              DestroyWindow(passing);
            }),
            kPromptCall);
  UINT shared = 0;
  UINT fresh = 0;
  EXPECT_LT(Took([&] {
              shared = RegisterWindowMessageW(kStoppedShared);
              fresh = RegisterWindowMessageW(u"StoppedChangeFresh");
            }),
            kPromptCall);
  EXPECT_NE(shared, 0u);
  EXPECT_NE(fresh, 0u);
  EXPECT_NE(shared, fresh);
  HICON icon = nullptr;
  EXPECT_LT(Took([&] { icon = ce::IconForPicture(kStoppedPicture); }), kPromptCall);
  EXPECT_NE(icon, nullptr);
  HANDLE mutex = nullptr;
  DWORD mutexError = 0;
  EXPECT_LT(Took([&] {
              mutex = CreateMutexW(nullptr, FALSE, kStoppedMutex);
              mutexError = GetLastError();
            }),
            kPromptCall);
  ASSERT_NE(mutex, nullptr);
  const std::string action = p.action;
  // Only a program making the same name holds it, stopped or not.
  EXPECT_EQ(mutexError, static_cast<DWORD>(action == "mutex" ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS));
  std::vector<HWND> listed;
  EXPECT_LT(Took([&] { listed = ListedWindows(); }), kPromptCall);
  EXPECT_NE(std::find(listed.begin(), listed.end(), own), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), found), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), passing), listed.end());

  stopped.Kill(SIGCONT);
  if (action == "window" || action == "forward") {
    ASSERT_TRUE(stopped.WaitForOutput("handle ")) << stopped.ErrorOutput();
    const HWND its = reinterpret_cast<HWND>(static_cast<uintptr_t>(PrintedNumber(stopped.Output(), "handle")));
    const std::set<HWND> handles{its, own, found, passing};
    EXPECT_EQ(handles.size(), 4u) << "a handle was given twice";
    EXPECT_EQ(FindWindowW(u"StoppedChangeStopped", nullptr), its);
    EXPECT_TRUE(IsListedWindow(its));
    EXPECT_TRUE(IsListedWindow(own));
    EXPECT_TRUE(IsListedWindow(found));
    SendMessageW(its, WM_CLOSE, 0, 0);
  } else if (action == "message") {
    EXPECT_EQ(PrintedNumber(stopped.Wait().out, "message"), shared) << "the name kept its number";
  } else if (action == "icon") {
    EXPECT_EQ(PrintedNumber(stopped.Wait().out, "icon"), reinterpret_cast<uintptr_t>(icon));
  } else if (action == "mutex") {
    EXPECT_TRUE(stopped.WaitForOutput("mutex new")) << "it was making the name when it stopped";
  }
  EXPECT_EQ(RegisterWindowMessageW(kStoppedShared), shared);
  EXPECT_EQ(RegisterWindowMessageW(u"StoppedChangeFresh"), fresh);
  SendMessageW(found, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0);
  CloseHandle(mutex);
}

INSTANTIATE_TEST_SUITE_P(
    Points, StoppedChangeTest,
    ::testing::Values(StopPoint{"WindowHandleTaken", "window handle", "window", "StoppedChangeStopped"},
                      StopPoint{"WindowStampTaken", "window stamps", "window", "StoppedChangeStopped"},
                      StopPoint{"WindowRecordBeside", "file written beside", "window", "StoppedChangeStopped"},
                      StopPoint{"ForegroundMoved", "foreground", "forward", "StoppedChangeStopped"},
                      StopPoint{"MessageNumberTaken", "name number", "message", "StoppedChangeShared"},
                      StopPoint{"MessageNumberFileBeside", "file written beside", "message", "StoppedChangeShared"},
                      // The number's file is written first, then the name's.
                      StopPoint{"MessageNameFileBeside", "file written beside#2", "message", "StoppedChangeShared"},
                      StopPoint{"IconNumberTaken", "name number", "icon", "\\My Documents\\stopped.png"},
                      StopPoint{"MutexBeingMade", "named mutex", "mutex", "StoppedChangeMutex"}),
    [](const ::testing::TestParamInfo<StopPoint>& info) { return std::string(info.param.name); });

}  // namespace
