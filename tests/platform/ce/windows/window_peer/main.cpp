// A second process with one top-level window, for tests of windows across
// processes. Prints "handle <number>" on standard error with its window's
// handle and says
// "ready" once the window can be found by other programs (while they cannot,
// "unreachable <error>" for each new reason, with its loop looking again
// every 100 ms), prints each
// WM_COPYDATA ("copydata <data word> <byte count> <text>") and each
// WM_USER + 1 it is posted ("posted <wParam> <lParam>"), answers WM_USER + 2
// with wParam + lParam, answers WM_USER + 3 by sending WM_USER + 2 (same
// parameters) to the window of class "VeloraCaller" and passing on its
// result, and ends with exit code 0 on WM_CLOSE. For the foreground window it
// prints each WM_ACTIVATE ("activate <state> <minimised>"), answers
// WM_USER + 4 with what GetForegroundWindow names (0 none, 1 its own window,
// 2 the "VeloraCaller" window, 3 another), WM_USER + 5 by minimising its
// window and WM_USER + 6 by bringing the "VeloraCaller" window forward. It
// prints "create" for each WM_CREATE but the one that made its window, and
// for WM_USER + 7 where the message
// came from ("origin other" or "origin own"), answering 2 or 1; WM_USER + 8
// sends its own window WM_USER + 7 and answers ten times that answer plus
// its own origin's (2 or 1) afterwards; WM_USER + 9 posts its own window
// WM_USER + 7. With
// --message NAME it first prints "message <number>" for that name; with
// --no-loop it never takes a message (a peer that does not answer); with
// --refuse-threads-while FILE no new thread of its own can start while FILE
// exists; with --say-raises it prints "raises <count>" once its window is
// made: how often its start raised the device's shared words. With
// --staging-taken a folder takes the name its socket is first bound under
// before its window is made (the test removes it); with --second-window-when
// FILE it makes a second top-level window, titled "Second", once FILE exists
// while it is not yet reachable, and prints "second made" or
// "second refused <error>".
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/message_origin.h"
#include "platform/ce/windows/windows.h"
#include "tests/platform/ce/windows/window_peer/thread_refusal.h"

namespace {

bool g_created = false;
DWORD g_unreachable = ERROR_SUCCESS;
const char* g_secondWindowFlag = nullptr;
std::u16string g_className;
constexpr uintptr_t kReachableCheck = 1;

// True once it printed "ready": only then can other programs find and reach
// the window (its record written, its socket listening).
bool SayWhetherReachable() {
  const DWORD error = GetWindowRecordError();
  if (error == ERROR_SUCCESS) {
    std::puts("ready");
  } else if (error != g_unreachable) {
    std::printf("unreachable %lu\n", static_cast<unsigned long>(error));
  }
  std::fflush(stdout);
  g_unreachable = error;
  return error == ERROR_SUCCESS;
}

void MakeSecondWindow() {
  const HWND second = CreateWindowExW(
      0, g_className.c_str(), u"Second", 0, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
  if (second != nullptr) {
    std::puts("second made");
  } else {
    std::printf("second refused %lu\n", static_cast<unsigned long>(GetLastError()));
  }
  std::fflush(stdout);
}

// A folder where the listener would bind its socket before naming it, as a
// program that cannot remove it finds.
bool TakeStagingName() {
  const std::filesystem::path socket = ce::detail::WindowSocketPath(getpid());
  if (socket.empty()) return false;
  // The folder of the windows' files, made private as the listener would.
  if (mkdir(socket.parent_path().c_str(), 0700) != 0 && errno != EEXIST) return false;
  return mkdir((socket.string() + ".new").c_str(), 0700) == 0;
}

LRESULT PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const std::u16string text(static_cast<const char16_t*>(copy->lpData), copy->cbData / 2);
      std::printf("copydata %lu %u %s\n",
                  static_cast<unsigned long>(copy->dwData),
                  copy->cbData,
                  ce::Utf16ToUtf8(text).c_str());
      std::fflush(stdout);
      return 1;
    }
    case WM_USER + 1:
      std::printf("posted %lu %ld\n", static_cast<unsigned long>(wParam), static_cast<long>(lParam));
      std::fflush(stdout);
      return 0;
    case WM_USER + 2: return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 3: {
      const HWND caller = FindWindowW(u"VeloraCaller", nullptr);
      return caller == nullptr ? -1 : SendMessageW(caller, WM_USER + 2, wParam, lParam);
    }
    case WM_USER + 4: {
      const HWND foreground = GetForegroundWindow();
      if (foreground == nullptr) return 0;
      if (foreground == window) return 1;
      return foreground == FindWindowW(u"VeloraCaller", nullptr) ? 2 : 3;
    }
    case WM_USER + 5: return ShowWindow(window, SW_MINIMIZE);
    case WM_CREATE:
      if (g_created) {
        std::puts("create");
        std::fflush(stdout);
      }
      return 0;
    case WM_USER + 7: {
      const bool other = ce::InMessageFromOtherProcess();
      std::printf("origin %s\n", other ? "other" : "own");
      std::fflush(stdout);
      return other ? 2 : 1;
    }
    case WM_USER + 8: {
      const LRESULT inner = SendMessageW(window, WM_USER + 7, 0, 0);
      return inner * 10 + (ce::InMessageFromOtherProcess() ? 2 : 1);
    }
    case WM_USER + 9: return PostMessageW(window, WM_USER + 7, 0, 0);
    case WM_USER + 6: return SetForegroundWindow(FindWindowW(u"VeloraCaller", nullptr));
    case WM_ACTIVATE:
      std::printf("activate %u %u\n", LOWORD(wParam), HIWORD(wParam));
      std::fflush(stdout);
      return 0;
    case WM_TIMER:
      if (wParam != kReachableCheck) return 0;
      if (g_secondWindowFlag != nullptr && access(g_secondWindowFlag, F_OK) == 0) {
        g_secondWindowFlag = nullptr;
        MakeSecondWindow();
      }
      if (SayWhetherReachable()) KillTimer(window, kReachableCheck);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: test-window-peer DEVICE_ROOT CLASS TITLE [--message NAME] [--no-loop] [--say-raises]\n");
    return 2;
  }
  ce::SetDeviceRoot(argv[1]);
  bool loop = true;
  bool sayRaises = false;
  bool stagingTaken = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-loop") == 0) {
      loop = false;
    } else if (std::strcmp(argv[i], "--say-raises") == 0) {
      sayRaises = true;
    } else if (std::strcmp(argv[i], "--message") == 0 && i + 1 < argc) {
      std::printf("message %u\n", RegisterWindowMessageW(ce::Utf8ToUtf16(argv[++i]).c_str()));
    } else if (std::strcmp(argv[i], "--staging-taken") == 0) {
      stagingTaken = true;
    } else if (std::strcmp(argv[i], "--second-window-when") == 0 && i + 1 < argc) {
      g_secondWindowFlag = argv[++i];
    } else if (std::strcmp(argv[i], "--refuse-threads-while") == 0 && i + 1 < argc) {
      if (!RefuseThreadsWhile(argv[++i])) {
        std::perror("test-window-peer: cannot refuse threads");
        return 1;
      }
    }
  }
  g_className = ce::Utf8ToUtf16(argv[2]);
  const std::u16string& className = g_className;
  const std::u16string title = ce::Utf8ToUtf16(argv[3]);
  if (stagingTaken && !TakeStagingName()) {
    std::perror("test-window-peer: cannot take the staging name");
    return 1;
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PeerProc;
  windowClass.lpszClassName = className.c_str();
  const HWND window =
      RegisterClassW(&windowClass) == 0
          ? nullptr
          : CreateWindowExW(0, className.c_str(), title.c_str(), 0, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  g_created = true;
  std::fprintf(stderr, "handle %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
  if (sayRaises) std::printf("raises %llu\n", static_cast<unsigned long long>(ce::SharedWordsRaisesForTest()));
  const bool reachable = SayWhetherReachable();
  if (!reachable && loop) SetTimer(window, kReachableCheck, 100, nullptr);
  if (!loop) {
    for (;;) pause();
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  std::puts("closed");
  return 0;
}
