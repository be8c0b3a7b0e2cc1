// Sending to a window of another thread of this process.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/message_queue.h"
#include "platform/ce/windows/windows.h"

namespace {

constexpr UINT kAsk = WM_USER + 10;     // answers wParam * 2, noting the thread and order
constexpr UINT kNote = WM_USER + 11;    // posted: only noted
constexpr UINT kBounce = WM_USER + 12;  // sends kAsk to the window in lParam and answers its result
constexpr UINT kStop = WM_USER + 13;

struct Log {
  std::mutex mutex;  // the order and the threads, noted by every window's thread
  std::vector<UINT> order;
  std::vector<std::thread::id> threads;
};
Log* g_log = nullptr;

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsk || message == kNote) {
    std::lock_guard lock(g_log->mutex);
    g_log->order.push_back(message);
    g_log->threads.push_back(std::this_thread::get_id());
  }
  if (message == kAsk) return static_cast<LRESULT>(wParam * 2);
  if (message == kBounce) return SendMessageW(reinterpret_cast<HWND>(lParam), kAsk, wParam, 0);
  if (message == kStop) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow() { return CreateWindowExW(0, u"SendTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr); }

// A thread that owns one window; it runs a message loop only when told to.
class Owner {
 public:
  explicit Owner(bool pump) {
    std::promise<HWND> made;
    auto madeWindow = made.get_future();
    thread_ = std::thread([this, pump, &made] {
      queue_ = ce::detail::MessageQueue::ForThisThread();
      made.set_value(MakeWindow());
      if (pump) Pump();
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return release_; });
      if (pendingAction_) pendingAction_();
    });
    window_ = madeWindow.get();
  }
  ~Owner() {
    Release({});
    thread_.join();
  }
  // Runs `action` on the owner thread (once it is idle) and lets it end.
  void Release(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    if (release_) return;
    pendingAction_ = std::move(action);
    release_ = true;
    released_.notify_all();
  }
  HWND window() const { return window_; }
  std::thread::id id() const { return thread_.get_id(); }
  ce::detail::MessageQueue& queue() { return *queue_; }

  static void Pump() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  std::shared_ptr<ce::detail::MessageQueue> queue_;
  std::mutex mutex_;  // the release and its action
  std::condition_variable released_;
  bool release_ = false;
  std::function<void()> pendingAction_;
};

class WindowSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"SendTest";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    UnregisterClassW(u"SendTest", nullptr);
    g_log = nullptr;
  }
  Log log_;
};

TEST_F(WindowSendTest, TheOwnerThreadHandlesItAndTheSenderGetsTheResult) {
  Owner owner(true);
  EXPECT_EQ(SendMessageW(owner.window(), kAsk, 21, 0), 42);
  ASSERT_EQ(log_.threads.size(), 1u);
  EXPECT_EQ(log_.threads[0], owner.id());
  PostMessageW(owner.window(), kStop, 0, 0);
}

TEST_F(WindowSendTest, SentMessagesAreHandledBeforePostedOnes) {
  {
    // Declared first, so that it outlives the owner, whose destructor waits
    // for the action that starts and joins it.
    std::thread sender;
    Owner owner(false);
    owner.Release([&] {
      const HWND window = owner.window();
      PostMessageW(window, kNote, 0, 0);
      sender = std::thread([window] { SendMessageW(window, kAsk, 1, 0); });
      while (owner.queue().PendingSent() == 0) std::this_thread::yield();
      PostMessageW(window, kStop, 0, 0);
      Owner::Pump();
      sender.join();
      DestroyWindow(window);
    });
  }
  EXPECT_EQ(log_.order, (std::vector<UINT>{kAsk, kNote}));
}

TEST_F(WindowSendTest, TwoThreadsSendingToEachOtherDoNotLockUp) {
  Owner owner(true);
  const HWND mine = MakeWindow();
  // The owner, while handling kBounce, sends kAsk back to this thread, which
  // is itself waiting in SendMessageW.
  EXPECT_EQ(SendMessageW(owner.window(), kBounce, 5, reinterpret_cast<LPARAM>(mine)), 10);
  ASSERT_EQ(log_.threads.size(), 1u);
  EXPECT_EQ(log_.threads[0], std::this_thread::get_id());
  PostMessageW(owner.window(), kStop, 0, 0);
  DestroyWindow(mine);
}

TEST_F(WindowSendTest, TimeoutFailsAndTheMessageIsStillHandledLater) {
  Owner owner(false);
  DWORD_PTR result = 7;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(owner.window(), kAsk, 3, 0, SMTO_NORMAL, 20, &result), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 7u);
  std::promise<void> handled;
  owner.Release([&] {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    handled.set_value();
  });
  handled.get_future().wait();
  std::lock_guard lock(log_.mutex);
  EXPECT_EQ(log_.order, std::vector<UINT>{kAsk});
}

TEST_F(WindowSendTest, DestroyingTheWindowReleasesItsWaitingSenders) {
  Owner owner(false);
  std::atomic<bool> returned{false};
  LRESULT answer = -1;
  std::thread sender([&] {
    answer = SendMessageW(owner.window(), kAsk, 4, 0);
    returned = true;
  });
  while (owner.queue().PendingSent() == 0) std::this_thread::yield();
  owner.Release([&] { DestroyWindow(owner.window()); });
  sender.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(log_.order.empty()) << "a destroyed window's procedure is not called";
}

}  // namespace
