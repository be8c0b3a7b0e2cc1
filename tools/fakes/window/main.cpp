// velora-fake-window --device DIR CLASS [options of window open]: holds a
// top-level window of that class (and child windows) as another program of
// the phone would, writes every message the window gets to the launch
// journal, and ends when it is closed or asked to end.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "application/window/window_messages.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/last_error.h"
#include "platform/ce/module.h"
#include "platform/ce/windows/windows.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/companion_ready.h"
#include "tools/velora-device/window_options.h"

namespace {

using velora::device::WindowOpenOptions;

// Global because WindowProc has no other way to reach the parsed options.
WindowOpenOptions g_options;
// Zero until registered in main; main exits before making a window if registration returns 0.
UINT g_quitMessage = 0;

// Command ids that close only a window of class "Dialog"; other command ids are journaled and
// passed on.
constexpr WPARAM kCancel = 2;
constexpr WPARAM kNo = 7;
// The error RegisterClassW leaves when the class exists already, accepted only for child classes.
constexpr DWORD kClassAlreadyExists = 1410;

// WM_COPYDATA payloads are journaled as UTF-16 text of cbData / 2 units, so 7 bytes give 3 units
// and the odd byte is dropped; a null lParam journals the message without data.
void Journal(UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<std::pair<uint64_t, std::u16string>> copyData;
  if (message == WM_COPYDATA && lParam != 0) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    copyData.emplace(data->dwData,
                     std::u16string(static_cast<const char16_t*>(data->lpData), data->cbData / sizeof(char16_t)));
  }
  ce::AppendJournalLine(velora::device::WindowJournalLine(g_options.className, message, wParam, lParam, copyData));
}

bool AsksToClose(UINT message, WPARAM wParam) {
  if (message == WM_CLOSE) return true;
  // Only WM_CLOSE asks any class to close; a command asks only the "Dialog" class, and only with
  // cancel or no in its low word.
  return message == WM_COMMAND && g_options.className == u"Dialog" &&
         (LOWORD(wParam) == kCancel || LOWORD(wParam) == kNo);
}

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The quit message destroys the window without a journal line of its own; the WM_DESTROY that
  // follows is journaled.
  if (message == g_quitMessage) {
    DestroyWindow(window);
    return 0;
  }
  // Journaling comes before every branch below, so the destroy, close and command messages are all
  // recorded.
  Journal(message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Ending the loop here makes every path that destroys the window also end the process.
    PostQuitMessage(0);
    return 0;
  }
  if (AsksToClose(message, wParam)) {
    // Returning 0 either way keeps DefWindowProcW from closing a window whose options say to
    // ignore closing.
    if (!g_options.ignoreClose) DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Children ignore WM_CLOSE so they last as long as their parent, and their messages are not
  // journaled.
  return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

bool Register(const std::u16string& className, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = className.c_str();
  // Failure leaves its reason in GetLastError, which callers read right after.
  return RegisterClassW(&windowClass) != 0;
}

int Fail(const std::string& what) {
  std::cerr << "velora-fake-window: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ce::EndOnUncaught("velora-fake-window", 1);
  // Four arguments at least: the program, "--device", DIR and the class.
  if (argc < 4 || std::strcmp(argv[1], "--device") != 0) return Fail("usage: --device DIR CLASS [options]");
  ce::SetDeviceRoot(argv[2]);
  const auto options = velora::device::ParseWindowOpen(std::vector<std::string>(argv + 3, argv + argc));
  if (!options) return Fail("wrong window options");
  g_options = *options;
  if (!g_options.module.empty()) ce::SetModuleFileName(g_options.module);
  g_quitMessage = RegisterWindowMessageW(velora::device::kCompanionQuitMessage);
  // Message 0 would take any null message for a quit.
  if (g_quitMessage == 0) return Fail("cannot register the quit message" + velora::device::ErrorReason(GetLastError()));
  HWND owner = nullptr;
  // With ownerShell the window is owned by the running shell's window; without one the program
  // ends rather than opening an unowned window.
  if (g_options.ownerShell) {
    owner = FindWindowW(Velora::WindowMessages::kClassName, nullptr);
    if (owner == nullptr) return Fail("no shell is running to own the window");
  }
  if (!Register(g_options.className, &WindowProc)) {
    return Fail("cannot register the window class" + velora::device::ErrorReason(GetLastError()));
  }
  const HWND window = CreateWindowExW(0,
                                      g_options.className.c_str(),
                                      g_options.title.c_str(),
                                      WS_VISIBLE,
                                      0,
                                      52,
                                      480,
                                      536,
                                      owner,
                                      nullptr,
                                      nullptr,
                                      nullptr);
  if (window == nullptr) return Fail("cannot make the window" + velora::device::ErrorReason(GetLastError()));
  for (const std::u16string& child : g_options.children) {
    // One class may serve two children.
    if ((!Register(child, &ChildProc) && GetLastError() != kClassAlreadyExists) ||
        CreateWindowExW(
            0, child.c_str(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window, nullptr, nullptr, nullptr) == nullptr) {
      return Fail("cannot make a child window" + velora::device::ErrorReason(GetLastError()));
    }
  }
  // Readiness is announced only after the window and every child exist.
  if (!velora::device::AnnounceReady("velora-fake-window")) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
