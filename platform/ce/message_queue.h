// The message queue of one thread: posted messages and the thread's timers.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ce/windows.h"

namespace ce::detail {

class MessageQueue {
 public:
  // The calling thread's queue, made on first use.
  static std::shared_ptr<MessageQueue> ForThisThread();

  void Post(const MSG& message);
  void Quit(int exitCode);
  // The next message for the filter: posted messages first, then WM_QUIT, then
  // a due timer. With `wait`, blocks until there is one; without, answers
  // false when there is none.
  bool Get(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove);

  uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure);
  bool KillTimer(HWND window, uintptr_t id);
  // A destroyed window's timers and queued messages go.
  void Forget(HWND window);
  void Wake();

 private:
  struct Timer {
    HWND window;
    uintptr_t id;
    UINT interval;
    DWORD due;
    TIMERPROC procedure;
  };

  bool TakePosted(MSG* message, HWND window, UINT first, UINT last, bool remove);
  bool TakeTimer(MSG* message, HWND window, UINT first, UINT last, bool remove);
  void WaitForMore(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<MSG> posted_;
  std::vector<Timer> timers_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace ce::detail
