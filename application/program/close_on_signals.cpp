#include "application/program/close_on_signals.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/windows/windows.h"

namespace Velora::Program {
namespace {

using Clock = std::chrono::steady_clock;
using Log::Level::kError;

constexpr auto kAnswerTime = std::chrono::seconds(5);
// How often a signal that came before the window was made looks for it.
constexpr auto kWindowLook = std::chrono::milliseconds(10);
// A sink that blocks (a full pipe, a stalled trace socket) must not keep the
// process alive either: past this it ends without its line.
constexpr auto kLineTime = std::chrono::seconds(1);

timespec Timeout(Clock::duration left) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
  return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

bool PostClose() {
  const HWND window = GetShellState().m_mainWindow.load();
  if (window == nullptr) return false;
  PostMessageW(window, WM_CLOSE, WindowMessages::kClosePairWParam, WindowMessages::kClosePairLParam);
  return true;
}

[[noreturn]] void EndUnanswered(const char16_t* why) {
  try {
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    std::thread([written, why] {
      try {
        const Log::ScopedLogPtr log = Application::TryScopedLog(u"veloramain");
        if (log && log->IsEnabled(kError)) *log->CreateStream(kError) << why;
      } catch (...) {
        // The line is the least of it: the process ends either way.
      }
      written->set_value();
    }).detach();
    done.wait_for(kLineTime);
  } catch (...) {
    // No thread or memory for the line: the process ends without it.
  }
  _exit(kUnansweredCloseStatus);
}

}  // namespace

void CloseOnSignals(sigset_t signals) {
  int first = 0;
  if (sigwait(&signals, &first) != 0) return;
  // The answer time runs from the close's posting: a signal taken while the
  // shell is still starting waits for its window, however long a busy
  // machine makes the start.
  std::optional<Clock::time_point> deadline;
  for (;;) {
    if (!deadline && PostClose()) deadline = Clock::now() + kAnswerTime;
    Clock::duration wait = kWindowLook;
    if (deadline) {
      wait = *deadline - Clock::now();
      if (wait <= Clock::duration::zero()) {
        EndUnanswered(u"The shell did not answer its close within 5 s: ended at once");
      }
    }
    const timespec timeout = Timeout(wait);
    if (sigtimedwait(&signals, nullptr, &timeout) > 0) {
      EndUnanswered(u"The shell did not answer its close before another signal: ended at once");
    }
  }
}

}  // namespace Velora::Program
