#include "application/shell/command_line_handover.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "application/shell/handover_findings.h"
#include "application/window/window_messages.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"

namespace Velora {
namespace {

using Clock = std::chrono::steady_clock;

// Short against the wait, long against a look-up, which reads run/windows.
constexpr auto kLookAgain = std::chrono::milliseconds(50);

// 0 once the window took the text, else SendMessageTimeoutW's error.
DWORD SendText(HWND window, std::u16string_view commandLine, Clock::time_point deadline) {
  COPYDATASTRUCT data = CommandLineData(commandLine);
  // Bounded: a running shell whose backlight is off handles no message.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  const auto timeout = static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
  if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, timeout, nullptr)) {
    return 0;
  }
  return GetLastError();
}

// Whether a send that failed with `error` reached no window procedure for
// want of descriptors, a thread or memory: this process could not connect or
// start the thread that does, or the shell's listener had none to take the
// connection and answered so at once.
bool RanOut(DWORD error) {
  return error == static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES) ||
         error == static_cast<DWORD>(ERROR_MAX_THRDS_REACHED) || error == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
}

// What a send that failed with `sendError` found. The send looks the window
// up first and fails with the look-up's error when the device's windows
// cannot be read; a look that fails the same way now tells that apart from
// a refusal, which may have reached the shell.
HandOverPass SendFailure(HWND window, DWORD sendError) {
  if (sendError == static_cast<DWORD>(ERROR_TIMEOUT)) return HandOverPass::kTimedOut;
  if (sendError == static_cast<DWORD>(ERROR_INVALID_HANDLE)) return HandOverPass::kWindowWent;
  SetLastError(ERROR_SUCCESS);
  if (IsWindow(window)) return RanOut(sendError) ? HandOverPass::kUnreached : HandOverPass::kRefused;
  return GetLastError() == ERROR_SUCCESS ? HandOverPass::kWindowWent : HandOverPass::kLookUpFailed;
}

// One look for the shell's window and, with one found, one send: true once
// the window took the text, or was found for an empty one. A look-up or a
// send that could not have the memory or thread it needed is taken as one
// that ran out of descriptors: looked at again while the wait lasts.
bool HandOverOnce(std::u16string_view commandLine, Clock::time_point deadline, HandOverFindings* findings,
                  bool* ended) {
  HWND window = nullptr;
  try {
    const DWORD lookUpError = ce::LookForWindow(WindowMessages::kClassName, nullptr, &window);
    if (window == nullptr) {
      *ended = findings->Take(lookUpError == ERROR_SUCCESS ? HandOverPass::kNoneFound : HandOverPass::kLookUpFailed,
                              lookUpError);
      return false;
    }
    if (commandLine.empty()) return true;
    const DWORD sendError = SendText(window, commandLine, deadline);
    if (sendError == 0) return true;
    *ended = findings->Take(SendFailure(window, sendError), sendError);
  } catch (...) {
    const DWORD shortage = ce::ShortageOf(std::current_exception());
    if (shortage == ERROR_SUCCESS) throw;
    *ended = findings->Take(window == nullptr ? HandOverPass::kLookUpFailed : HandOverPass::kUnreached, shortage);
  }
  return false;
}

}  // namespace

COPYDATASTRUCT CommandLineData(std::u16string_view commandLine) {
  COPYDATASTRUCT data{};
  data.dwData = WindowMessages::kCommandLineDataWord;
  data.cbData = static_cast<DWORD>(commandLine.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(commandLine.data());
  return data;
}

bool HandOverCommandLine(std::u16string_view commandLine, UINT waitMs, DWORD mutexError) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  HandOverFindings findings;
  while (true) {
    bool ended = false;
    if (HandOverOnce(commandLine, deadline, &findings, &ended)) return true;
    const Clock::time_point now = Clock::now();
    if (ended || now >= deadline) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLookAgain, deadline - now));
  }
  ce::WriteDebugText(findings.Line(commandLine, waitMs, mutexError));
  return false;
}

}  // namespace Velora
