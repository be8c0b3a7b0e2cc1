/*
 * Keeps one thread's messages: those posted, those sent by other threads awaiting an answer, its
 * timers and a quit request, all under `mutex_`, with `changed_` woken on each change. `Get` first
 * runs every pending sent message, then takes a matching posted one, then the quit request, then a
 * due timer, and finally a paint made from the window table; it waits only when none of these is
 * there. A sender queues a `SentMessage` with `Send` and waits in its own queue's `AwaitReply`.
 * `AnswerSent` then stores the result and wakes that queue.
 */
#include "platform/ce/windows/message_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/ce/time/clock.h"
#include "platform/ce/time/fake_clock_waiter.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/internal/procedure_call.h"
#include "platform/ce/windows/internal/window_lookup.h"
#include "platform/ce/windows/internal/window_table.h"

namespace ce::detail {
namespace {

// Windows never fires a timer more often than this.
constexpr UINT kShortestTimer = 10;

// Ids for thread timers (no window), shared by every queue of the process; starting at 1, so a
// fresh id is never 0 until the count wraps.
std::atomic<uintptr_t> g_nextThreadTimer{1};

// A range of 0 to 0 takes any message; WM_TIMER to WM_TIMER takes timers alone.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Compares across the tick count's wrap: with due 0xFFFFFFF0 and now 0x10, now - due is 0x20, so
// the timer is due.
bool Due(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

// The calling thread's queue, once it has one.
std::shared_ptr<MessageQueue>& ThisThreadsQueue() {
  // One per thread, made lazily by `ForThisThread` or handed in by `Adopt`.
  thread_local std::shared_ptr<MessageQueue> queue;
  return queue;
}

}  // namespace

// The result is stored before the release store of `done`, so a sender that sees `done` by its
// acquire load also sees the result.
void AnswerSent(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done.store(true, std::memory_order_release);
  // Taking the sender's lock in Wake orders this after its check of `done`.
  sent.replyTo->Wake();
}

std::shared_ptr<MessageQueue> MessageQueue::Create() {
  auto queue = std::make_shared<MessageQueue>();
  WakeOnFakeClockMoves(queue);
  return queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThisThread() {
  std::shared_ptr<MessageQueue>& queue = ThisThreadsQueue();
  if (!queue) queue = Create();
  return queue;
}

bool MessageQueue::Adopt(std::shared_ptr<MessageQueue> queue) {
  std::shared_ptr<MessageQueue>& own = ThisThreadsQueue();
  // A thread that already has a queue keeps it; the one offered is refused.
  if (own) return false;
  own = std::move(queue);
  return true;
}

void MessageQueue::Post(const MSG& message) { Queue(Posted{message, false}, {}); }

void MessageQueue::PostFromOtherProcess(const MSG& message, const std::function<void()>& whileQueued) {
  Queue(Posted{message, true}, whileQueued);
}

void MessageQueue::Queue(const Posted& posted, const std::function<void()>& whileQueued) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(posted);
    // The callback runs while the message is already queued but before any other thread can take
    // it.
    if (whileQueued) whileQueued();
  }
  changed_.notify_all();
}

void MessageQueue::Send(std::shared_ptr<SentMessage> sent) {
  {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(sent));
  }
  changed_.notify_all();
}

bool MessageQueue::AwaitReply(const SentMessage& sent, std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (sent.done.load(std::memory_order_acquire)) return true;
    // Messages sent to this thread are run while it waits for its own reply; otherwise a thread
    // waiting on a reply from this one would never get it. After each one, `done` is checked
    // again.
    if (HandleOneSent(lock)) continue;
    if (!deadline) {
      changed_.wait(lock);
    } else if (changed_.wait_until(lock, *deadline) == std::cv_status::timeout) {
      // The reply may have come just at the deadline, so `done` is read once more.
      return sent.done.load(std::memory_order_acquire);
    }
  }
}

size_t MessageQueue::PendingSent() {
  std::lock_guard lock(mutex_);
  return sent_.size();
}

bool MessageQueue::HandleOneSent(std::unique_lock<std::mutex>& lock) {
  VELORA_ASSERT(lock.mutex() == &mutex_ && lock.owns_lock());
  if (sent_.empty()) return false;
  const std::shared_ptr<SentMessage> sent = std::move(sent_.front());
  sent_.pop_front();
  // The lock is dropped while the procedure runs, so the procedure can post or send to this same
  // queue without blocking on the non-recursive mutex.
  lock.unlock();
  // The window may have gone between the send and now; handles are never reused.
  const MSG& m = sent->message;
  // A sent message whose window is gone is answered 0.
  AnswerSent(*sent, IsLocalWindow(m.hwnd) ? CallWindowProcedure(sent->procedure, m, sent->fromOtherProcess) : 0);
  lock.lock();
  return true;
}

void MessageQueue::Quit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    exitCode_ = exitCode;
  }
  changed_.notify_all();
}

void MessageQueue::Wake() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

bool MessageQueue::Get(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (HandleOneSent(lock)) continue;
    if (TakePosted(message, window, first, last, remove)) return true;
    // Nothing posted matched, so the next message does not come from another process.
    NoteTakenFromThisProcess();
    if (quit_) {
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode_), 0, GetTickCount(), {0, 0}};
      // A peek without removal leaves the quit request set, so the next `Get` sees WM_QUIT again.
      if (remove) quit_ = false;
      return true;
    }
    if (TakeTimer(message, window, first, last, remove)) return true;
    if (TakePaint(message, window, first, last)) return true;
    if (!wait) return false;
    WaitForMore(lock);
  }
}

bool MessageQueue::TakePosted(MSG* message, HWND window, UINT first, UINT last, bool remove) {
  const auto it = std::find_if(posted_.begin(), posted_.end(), [&](const Posted& p) {
    return (window == nullptr || p.message.hwnd == window) && InRange(p.message.message, first, last);
  });
  if (it == posted_.end()) return false;
  *message = it->message;
  if (it->fromOtherProcess) {
    NoteTakenFromOtherProcess(*message);
  } else {
    NoteTakenFromThisProcess();
  }
  if (remove) posted_.erase(it);
  return true;
}

// A tick is made when the timer is looked at, not queued: a timer can never
// have more than one tick waiting.
bool MessageQueue::TakeTimer(MSG* message, HWND window, UINT first, UINT last, bool remove) {
  if (!InRange(WM_TIMER, first, last)) return false;
  const DWORD now = GetTickCount();
  for (auto& timer : timers_) {
    if ((window != nullptr && timer.window != window) || !Due(now, timer.due)) continue;
    *message = MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), now, {0, 0}};
    // The next tick is counted from when this one was taken, so missed ticks do not pile up. With
    // an interval of 100 and a tick due at 1000 but taken at 1250, the next is due at 1350.
    if (remove) timer.due = now + timer.interval;
    return true;
  }
  return false;
}

// Made while a window needs painting rather than queued: validating the
// window is what ends it.
bool MessageQueue::TakePaint(MSG* message, HWND window, UINT first, UINT last) {
  if (!InRange(WM_PAINT, first, last)) return false;
  const HWND target = WindowToPaint(window);
  if (target == nullptr) return false;
  *message = MSG{target, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
  return true;
}

void MessageQueue::WaitForMore(std::unique_lock<std::mutex>& lock) {
  VELORA_ASSERT(lock.mutex() == &mutex_ && lock.owns_lock());
  // A fake clock wakes the queue when it moves; the real one is waited for.
  if (timers_.empty() || FakeClockInstalled()) {
    changed_.wait(lock);
    return;
  }
  const DWORD now = GetTickCount();
  int32_t soonest = INT32_MAX;
  // An overdue timer gives a negative wait, which is raised to 0 below.
  for (const auto& timer : timers_) soonest = std::min(soonest, static_cast<int32_t>(timer.due - now));
  changed_.wait_for(lock, std::chrono::milliseconds(std::max(soonest, 0)));
}

uintptr_t MessageQueue::SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure) {
  // An elapse of 0 becomes 10 ms.
  const UINT interval = std::max(elapse, kShortestTimer);
  {
    std::lock_guard lock(mutex_);
    if (window == nullptr) {
      const auto existing = std::find_if(
          timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == nullptr && t.id == id; });
      // A thread timer with id 0 or an unknown id gets a fresh id. A known id, or any window
      // timer, replaces the timer that has the same window and id.
      if (id == 0 || existing == timers_.end()) id = g_nextThreadTimer.fetch_add(1);
    }
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
    timers_.push_back(Timer{window, id, interval, GetTickCount() + interval, procedure});
  }
  changed_.notify_all();
  return id;
}

bool MessageQueue::KillTimer(HWND window, uintptr_t id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

void MessageQueue::Forget(HWND window) {
  std::vector<std::shared_ptr<SentMessage>> orphans;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
    std::erase_if(posted_, [&](const Posted& p) { return p.message.hwnd == window; });
    for (auto it = sent_.begin(); it != sent_.end();) {
      if ((*it)->message.hwnd == window) {
        orphans.push_back(std::move(*it));
        it = sent_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Sends to the forgotten window are answered 0 outside the lock, so their senders stop waiting.
  for (const auto& sent : orphans) AnswerSent(*sent, 0);
}

}  // namespace ce::detail
