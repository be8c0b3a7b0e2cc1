// A program that stops itself (SIGSTOP, as a debugger or Ctrl-Z stops one)
// the first time it reaches a change point (platform/ce/change_points.h)
// while it changes what the device's processes share, for tests that show
// the others neither wait nor lose anything meanwhile. It says "at POINT"
// before it stops; once continued it finishes its one action and says what
// came of it:
//   window CLASS   makes a top-level window ("handle N"), then takes its
//                  messages until WM_CLOSE
//   forward CLASS  the same, and makes the window the foreground one
//   message NAME   registers the window message ("message N") and ends
//   icon PATH      numbers the picture's icon ("icon N") and ends
//   mutex NAME     makes the named mutex ("mutex new" or "mutex exists")
//                  and holds it until it is killed
//   churn COUNT    makes COUNT top-level windows of class "Churn", destroying
//                  nine in ten once the next is made; says "gone N" of
//                  each destroyed one and "live N" of each left, then "done",
//                  and keeps them until it is killed
//   find CLASS     with no more than 24 descriptors, looks the class's
//                  window up ("found N", 0 for none, then "error E", the
//                  last error); with FREE after CLASS, with exactly FREE
//                  descriptors free instead
//   starve CLASS   makes a window of CLASS while no descriptor is free
//                  ("first E", GetWindowRecordError afterwards), then with
//                  them back one of CLASS2 ("second E"), then takes messages
//                  until one is closed
//   raise CLASS    makes windows of CLASS and then CLASS2, brings the first
//                  forward while no descriptor is free ("raised R", "error
//                  E"), and says which is on top then ("top 1" or "top 2")
// POINT "none" names no point; POINT#N stops the Nth time the point is
// reached, where one action reaches it more than once (a registered
// message's number file, then its name's file, are each written beside).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ce/change_points.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"

namespace {

const char* g_said = "";
std::string_view g_point;
int g_reachesLeft = 1;

void StopAtPoint(std::string_view point) {
  if (g_reachesLeft == 0 || point != g_point || --g_reachesLeft != 0) return;
  std::printf("at %s\n", g_said);
  std::fflush(stdout);
  raise(SIGSTOP);
}

LRESULT StopperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int HoldWindow(const std::u16string& className, bool forward) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = StopperProc;
  windowClass.lpszClassName = className.c_str();
  if (RegisterClassW(&windowClass) == 0) return 1;
  const HWND window = CreateWindowExW(
      0, className.c_str(), className.c_str(), WS_VISIBLE, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr || (forward && !SetForegroundWindow(window))) return 1;
  std::printf("handle %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

LRESULT ChurnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

int Churn(int count) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ChurnProc;
  windowClass.lpszClassName = u"Churn";
  if (RegisterClassW(&windowClass) == 0) return 1;
  HWND previous = nullptr;
  for (int i = 0; i < count; ++i) {
    const HWND window = CreateWindowExW(0, u"Churn", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return 1;
    const bool keep = i % 10 == 1;
    if (previous != nullptr && !keep) {
      if (!DestroyWindow(previous)) return 1;
      std::printf("gone %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(previous)));
    } else if (previous != nullptr) {
      std::printf("live %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(previous)));
    }
    previous = window;
  }
  if (previous != nullptr) std::printf("live %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(previous)));
  std::puts("done");
  std::fflush(stdout);
  for (;;) pause();
}

// Lowers the soft limit of descriptors so that exactly `free` of them are
// free: a new one gets the lowest number free, and fails at the limit.
bool LeaveFreeDescriptors(int free) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  rlim_t below = 0;
  for (int left = free; below < limit.rlim_cur; ++below) {
    if (fcntl(static_cast<int>(below), F_GETFD) < 0 && left-- == 0) break;
  }
  limit.rlim_cur = below;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

int FindWithFewDescriptors(const std::u16string& className, const char* free) {
  const rlimit few{24, 24};
  rlimit before{};
  if (getrlimit(RLIMIT_NOFILE, &before) != 0) return 1;
  if (free == nullptr ? setrlimit(RLIMIT_NOFILE, &few) != 0 : !LeaveFreeDescriptors(std::atoi(free))) return 1;
  const HWND found = FindWindowW(className.c_str(), nullptr);
  const DWORD error = GetLastError();
  // Given back where a soft limit was lowered, so that what runs at exit
  // (the leak checker of a sanitized build reads /proc) has descriptors.
  if (free != nullptr && setrlimit(RLIMIT_NOFILE, &before) != 0) return 1;
  std::printf("found %lu\nerror %lu\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(found)),
              static_cast<unsigned long>(error));
  return 0;
}

// The names must outlive the classes: a class keeps its name's address.
bool RegisterClasses(const std::u16string& first, const std::u16string& second) {
  for (const std::u16string* className : {&first, &second}) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StopperProc;
    windowClass.lpszClassName = className->c_str();
    if (RegisterClassW(&windowClass) == 0) return false;
  }
  return true;
}

// The first window is made while the process cannot read its own start.
int Starve(const std::u16string& className) {
  const std::u16string again = className + u"2";
  if (!RegisterClasses(className, again)) return 1;
  // What a window needs besides its record and listener is set up first:
  // this thread's queue and the device's window numbers.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  GetForegroundWindow();
  rlimit before{};
  if (getrlimit(RLIMIT_NOFILE, &before) != 0 || !LeaveFreeDescriptors(0)) return 1;
  const HWND first = CreateWindowExW(0, className.c_str(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const DWORD firstError = GetWindowRecordError();
  if (setrlimit(RLIMIT_NOFILE, &before) != 0 || first == nullptr) return 1;
  std::printf("first %lu\n", static_cast<unsigned long>(firstError));
  const HWND second = CreateWindowExW(0, again.c_str(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (second == nullptr) return 1;
  std::printf("second %lu\n", static_cast<unsigned long>(GetWindowRecordError()));
  std::fflush(stdout);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// Which of the two windows is on top of the device's z-order: 1, 2, or 0 for another.
int OnTop(HWND first, HWND second) {
  const HWND top = FindWindowW(nullptr, nullptr);
  return top == first ? 1 : top == second ? 2 : 0;
}

// A z-order that cannot be read is left as it was, and the call says why.
int RaiseWithoutDescriptors(const std::u16string& className) {
  const std::u16string again = className + u"2";
  if (!RegisterClasses(className, again)) return 1;
  const HWND first = CreateWindowExW(0, className.c_str(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const HWND second = CreateWindowExW(0, again.c_str(), u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (first == nullptr || second == nullptr) return 1;
  rlimit before{};
  if (getrlimit(RLIMIT_NOFILE, &before) != 0 || !LeaveFreeDescriptors(0)) return 1;
  SetLastError(ERROR_SUCCESS);
  const BOOL raised = SetForegroundWindow(first);
  const DWORD error = GetLastError();
  if (setrlimit(RLIMIT_NOFILE, &before) != 0) return 1;
  std::printf("raised %d\nerror %lu\ntop %d\n", raised, static_cast<unsigned long>(error), OnTop(first, second));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: test-change-stopper DEVICE_ROOT POINT ACTION ARGUMENT [FREE]\n");
    return 2;
  }
  ce::SetDeviceRoot(argv[1]);
  g_said = argv[2];
  g_point = argv[2];
  if (const size_t mark = g_point.find('#'); mark != std::string_view::npos) {
    g_reachesLeft = std::atoi(argv[2] + mark + 1);
    g_point = g_point.substr(0, mark);
  }
  ce::SetChangePointHook(&StopAtPoint);
  const std::string_view action = argv[3];
  const std::u16string argument = ce::Utf8ToUtf16(argv[4]);
  if (action == "window" || action == "forward") return HoldWindow(argument, action == "forward");
  if (action == "churn") return Churn(std::atoi(argv[4]));
  if (action == "find") return FindWithFewDescriptors(argument, argc == 6 ? argv[5] : nullptr);
  if (action == "starve") return Starve(argument);
  if (action == "raise") return RaiseWithoutDescriptors(argument);
  if (action == "message") {
    std::printf("message %u\n", RegisterWindowMessageW(argument.c_str()));
    return 0;
  }
  if (action == "icon") {
    std::printf("icon %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ce::IconForPicture(argument))));
    return 0;
  }
  if (action == "mutex") {
    if (CreateMutexW(nullptr, FALSE, argument.c_str()) == nullptr) return 1;
    std::printf("mutex %s\n", GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS) ? "exists" : "new");
    std::fflush(stdout);
    for (;;) pause();
  }
  return 2;
}
