#include "application/shell/command_line_handover.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "application/window/window_messages.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

using Clock = std::chrono::steady_clock;

// Short against the wait, long against a look-up, which reads run/windows.
constexpr auto kLookAgain = std::chrono::milliseconds(50);

// Null with last error 0 when no shell's window is there, with another last
// error when it could not be looked for.
HWND FindRunningShell() {
  SetLastError(ERROR_SUCCESS);
  return FindWindowW(WindowMessages::kClassName, nullptr);
}

// 0 once the window took the text, else SendMessageTimeoutW's error.
DWORD SendText(HWND window, std::u16string_view commandLine, Clock::time_point deadline) {
  COPYDATASTRUCT data{};
  data.dwData = WindowMessages::kCommandLineDataWord;
  data.cbData = static_cast<DWORD>(commandLine.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(commandLine.data());
  // Bounded: a running shell whose backlight is off handles no message.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  const auto timeout = static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
  if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, timeout, nullptr)) {
    return 0;
  }
  return GetLastError();
}

void SayNotTaken(const std::u16string& text, const std::u16string& why) {
  ce::WriteDebugText(ce::Format(u"No running shell took the command line \"%s\": %s\n", text.c_str(), why.c_str()));
}

}  // namespace

bool HandOverCommandLine(std::u16string_view commandLine, UINT waitMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  const std::u16string text(commandLine);
  DWORD lookUpError = 0;
  bool windowWent = false;
  while (true) {
    const HWND window = FindRunningShell();
    lookUpError = window == nullptr ? GetLastError() : 0;
    if (window != nullptr) {
      if (text.empty()) return true;
      const DWORD sendError = SendText(window, text, deadline);
      if (sendError == 0) return true;
      // Any other failure may have reached the shell: sending again could
      // hand the same text over twice.
      if (sendError == static_cast<DWORD>(ERROR_TIMEOUT)) {
        SayNotTaken(text, ce::Format(u"its window did not answer within %u ms", waitMs));
        return false;
      }
      if (sendError != static_cast<DWORD>(ERROR_INVALID_HANDLE)) {
        SayNotTaken(text, ce::Format(u"its window refused it (error %u)", sendError));
        return false;
      }
    }
    windowWent = window != nullptr;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLookAgain, deadline - now));
  }
  if (lookUpError != 0) {
    SayNotTaken(text, ce::Format(u"the shell's window could not be looked for (error %u)", lookUpError));
  } else if (windowWent) {
    SayNotTaken(text, u"the shell's window went before it reached it");
  } else {
    SayNotTaken(text, ce::Format(u"none came up within %u ms", waitMs));
  }
  return false;
}

}  // namespace Velora
