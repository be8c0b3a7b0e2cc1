// A thread's message queue ends with the thread: threads that come, send to
// a window and go leave neither the list of what a fake clock wakes nor any
// memory behind, as the connections served each on a thread of their own
// must not in a shell that runs for months.
#include <gtest/gtest.h>
#include <malloc.h>

#include <future>
#include <thread>

#include "platform/ce/time/fake_clock_waiter.h"
#include "platform/ce/windows/windows.h"

namespace {

constexpr UINT kLifetimePing = WM_USER + 40;  // answers wParam + 1
constexpr UINT kLifetimeStop = WM_USER + 41;
constexpr char16_t kLifetimeClass[] = u"MessageQueueTest";
// The first round settles what a process makes once, however many rounds
// follow: malloc's arenas, the window layer's own tables.
constexpr int kWarmUpSenders = 200;
constexpr int kSenders = 3000;

LRESULT LifetimeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLifetimePing) return static_cast<LRESULT>(wParam + 1);
  if (message == kLifetimeStop) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A thread whose one window answers pings until the object ends.
class PingedWindowThread {
 public:
  PingedWindowThread() {
    thread_ = std::thread([this] {
      const HWND window = CreateWindowExW(0, kLifetimeClass, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      made_.set_value(window);
      if (window == nullptr) return;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      DestroyWindow(window);
    });
    window_ = made_.get_future().get();
  }
  ~PingedWindowThread() {
    if (window_ != nullptr) PostMessageW(window_, kLifetimeStop, 0, 0);
    thread_.join();
  }
  PingedWindowThread(const PingedWindowThread&) = delete;
  PingedWindowThread& operator=(const PingedWindowThread&) = delete;

  HWND window() const { return window_; }

 private:
  std::promise<HWND> made_;
  std::thread thread_;
  HWND window_ = nullptr;
};

// A window on a thread of its own that `count` threads, one after another,
// each ping and end. The window's thread ends too before this returns, so
// that what malloc keeps cached for it goes back as well.
void PingAWindowFromShortLivedThreads(int count) {
  const PingedWindowThread owner;
  ASSERT_NE(owner.window(), nullptr);
  for (int i = 0; i < count; ++i) {
    std::thread([window = owner.window(), i] { EXPECT_EQ(SendMessageW(window, kLifetimePing, i, 0), i + 1); }).join();
  }
}

size_t HeapInUse() { return mallinfo2().uordblks; }

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = LifetimeProcedure;
    windowClass.lpszClassName = kLifetimeClass;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override { UnregisterClassW(kLifetimeClass, nullptr); }
};

TEST_F(MessageQueueTest, ThreadsThatSendToAWindowLeaveNoQueueAndNoMemoryBehind) {
  const size_t listed = ce::detail::ListedFakeClockWaiters();
  ASSERT_NO_FATAL_FAILURE(PingAWindowFromShortLivedThreads(kWarmUpSenders));
  ASSERT_LE(ce::detail::ListedFakeClockWaiters(), listed);
  const size_t heapBefore = HeapInUse();
  ASSERT_NO_FATAL_FAILURE(PingAWindowFromShortLivedThreads(kSenders));
  ASSERT_LE(ce::detail::ListedFakeClockWaiters(), listed);
  const double grown = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
  // A few bytes a thread at most, the allocator's own bookkeeping on a busy
  // machine included: what a sender leaves would be hundreds.
  EXPECT_LT(grown, kSenders * 8.0) << grown / kSenders << " bytes a thread";
}

}  // namespace
