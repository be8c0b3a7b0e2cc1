// The message queue of one thread: messages sent to it from other threads,
// posted messages and the thread's timers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ce/time/fake_clock_waiter.h"
#include "platform/ce/windows/windows.h"

namespace ce::detail {

class MessageQueue;

// A message another thread waits on. Shared, so that a sender that gives up
// (timeout) leaves nothing dangling for the owner thread that handles it later.
struct SentMessage {
  MSG message;
  WNDPROC procedure;
  std::shared_ptr<MessageQueue> replyTo;
  // Sent over the window link: its numbers are another process's.
  bool fromOtherProcess = false;
  LRESULT result = 0;
  std::atomic<bool> done{false};
};

// Hands the result to the sender and wakes its queue.
void AnswerSent(SentMessage& sent, LRESULT result);

// Woken at every move of a fake clock from its making until it ends, with the
// last thread that holds it.
class MessageQueue final : public FakeClockWaiter {
 public:
  // A queue no thread owns yet.
  static std::shared_ptr<MessageQueue> Create();
  // The calling thread's queue, made on first use.
  static std::shared_ptr<MessageQueue> ForThisThread();
  // Makes `queue` the calling thread's own; false when the thread has one.
  static bool Adopt(std::shared_ptr<MessageQueue> queue);

  void Post(const MSG& message);
  // Queues a message another process posted; `whileQueued` runs before the
  // owner thread can take it (the post is answered there: even when handling
  // it ends this process its sender has the answer, and a later post from
  // anyone queues behind it).
  void PostFromOtherProcess(const MSG& message, const std::function<void()>& whileQueued);
  // Queues a message for the owner thread, which handles it at its next Get
  // before anything posted, and answers the sender's queue when done.
  void Send(std::shared_ptr<SentMessage> sent);
  // Waits (on the sender's own thread) until `sent` is answered or the
  // deadline passes, handling messages sent to this thread meanwhile so that
  // two threads sending to each other do not lock up.
  bool AwaitReply(const SentMessage& sent, std::optional<std::chrono::steady_clock::time_point> deadline);
  size_t PendingSent();
  void Quit(int exitCode);
  // The next message for the filter: posted messages first, then WM_QUIT, then
  // a due timer, then WM_PAINT for a window of this thread that needs it.
  // With `wait`, blocks until there is one; without, answers false when there
  // is none. Called on the queue's own thread only.
  bool Get(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove);

  uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure);
  bool KillTimer(HWND window, uintptr_t id);
  // A destroyed window's timers and queued messages go; its senders get 0.
  void Forget(HWND window);
  void Wake() override;

 private:
  struct Timer {
    HWND window;
    uintptr_t id;
    UINT interval;
    DWORD due;
    TIMERPROC procedure;
  };

  // Handles one sent message with the lock released; false when none waits.
  bool HandleOneSent(std::unique_lock<std::mutex>& lock);
  struct Posted {
    MSG message;
    bool fromOtherProcess;
  };

  void Queue(const Posted& posted, const std::function<void()>& whileQueued);
  bool TakePosted(MSG* message, HWND window, UINT first, UINT last, bool remove);
  bool TakeTimer(MSG* message, HWND window, UINT first, UINT last, bool remove);
  static bool TakePaint(MSG* message, HWND window, UINT first, UINT last);
  void WaitForMore(std::unique_lock<std::mutex>& lock);

  // The sent and posted messages, the timers and the quit request. A plain
  // std::mutex: Get and AwaitReply hand their lock to helpers that let go of
  // it while a sent message's procedure runs, which the annotations cannot
  // follow.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::deque<Posted> posted_;
  std::vector<Timer> timers_;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace ce::detail
