/*
 * Tests window creation, send, post, peek, quit, destroy and timers, mostly on the test thread.
 * Each test gets a fresh window of a class whose procedure appends every message to the Recorded
 * that a thread-local pointer names, so only calls on the test thread are recorded. Timers are
 * checked with a fake clock moved only by Advance, and once with real time. TearDown destroys the
 * window, unregisters the class and drains the queue, so posted messages or ticks left by one test
 * are not seen by the next.
 */
#include "platform/ce/windows/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "platform/ce/time/clock.h"

namespace {

// The procedure answers this message with wParam + 1.
constexpr UINT kPing = WM_USER + 2;

struct Recorded {
  std::vector<UINT> messages;
  void* createParam = nullptr;
};
// Thread-local, so a procedure running on another thread never writes into this thread's fixture;
// null outside a test.
thread_local Recorded* t_recorded = nullptr;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (t_recorded != nullptr) {
    t_recorded->messages.push_back(message);
    // For WM_CREATE, lParam points to a CREATESTRUCTW whose lpCreateParams is the last argument
    // given to CreateWindowExW.
    if (message == WM_CREATE) t_recorded->createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
  }
  if (message == kPing) return static_cast<LRESULT>(wParam + 1);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Answering -1 to WM_CREATE makes CreateWindowExW fail and return null.
LRESULT RefusingProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_CREATE ? -1 : 0; }

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_recorded = &recorded_;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = u"VeloraTest";
    RegisterClassW(&windowClass);
    // The class is named in lower case although registered as "VeloraTest"; the window is still
    // made, so class lookup ignores case. It starts at (0, 52), sized 480 by 536, with &recorded_
    // as its creation parameter.
    window_ = CreateWindowExW(0, u"veloratest", u"Test", 0, 0, 52, 480, 536, nullptr, nullptr, nullptr, &recorded_);
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassW(u"VeloraTest", nullptr);
    MSG leftover;
    // Empties whatever was posted but never read, so the next test's queue starts empty.
    while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    t_recorded = nullptr;
  }
  Recorded recorded_;
  HWND window_ = nullptr;
};

TEST_F(WindowsTest, CreateSendsWmCreateWithItsParameterAndKeepsTheRectangle) {
  ASSERT_NE(window_, nullptr);
  // With style 0 the window is not shown, so creation delivers WM_CREATE and nothing else.
  EXPECT_EQ(recorded_.messages, std::vector<UINT>{WM_CREATE});
  EXPECT_EQ(recorded_.createParam, &recorded_);
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window_, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 52);
  EXPECT_EQ(rect.right - rect.left, 480);
  EXPECT_EQ(rect.bottom - rect.top, 536);
}

TEST_F(WindowsTest, ACreateAnsweringMinusOneMakesNoWindow) {
  WNDCLASSW refusing{};
  refusing.lpfnWndProc = RefusingProc;
  refusing.lpszClassName = u"Refusing";
  ASSERT_NE(RegisterClassW(&refusing), 0);
  EXPECT_EQ(CreateWindowExW(0, u"Refusing", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // A class that was never registered also gives null.
  EXPECT_EQ(CreateWindowExW(0, u"Unknown", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  UnregisterClassW(u"Refusing", nullptr);
}

TEST_F(WindowsTest, SendCallsTheProcedureAtOnce) {
  // Sending on the owner thread calls the procedure directly and returns its answer: 41 + 1 = 42.
  EXPECT_EQ(SendMessageW(window_, kPing, 41, 0), 42);
  EXPECT_EQ(recorded_.messages.back(), kPing);
}

TEST_F(WindowsTest, PostedMessagesFromManyThreadsArriveOnceInPostingOrderPerThread) {
  constexpr int kThreads = 8;
  constexpr int kEach = 10000;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([this, t] {
      // wParam carries the poster's index and lParam its running count, so the reader can check
      // order per thread.
      for (int i = 0; i < kEach; ++i) PostMessageW(window_, kPing, static_cast<WPARAM>(t), i);
    });
  }
  // next maps each poster to the count it expects next; operator[] starts unseen posters at 0.
  // Messages from different threads may interleave, so only each poster's own order is checked.
  std::map<WPARAM, LPARAM> next;
  MSG message;
  for (int received = 0; received < kThreads * kEach; ++received) {
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    ASSERT_EQ(message.message, kPing);
    ASSERT_EQ(message.lParam, next[message.wParam]++);
  }
  for (auto& poster : posters) poster.join();
  // After exactly 80000 messages in order and all posters joined, nothing remains, so none was
  // delivered twice.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, PeekFiltersAndLeavesMessagesWhenAskedTo) {
  PostMessageW(window_, WM_USER + 1, 1, 0);
  PostMessageW(window_, WM_USER + 5, 5, 0);
  MSG message;
  // The filter skips WM_USER + 1 and finds WM_USER + 5; PM_NOREMOVE leaves it queued for the next
  // peek.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 5, WM_USER + 9, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 5u);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  // With a window filter and range 0 to 0, any message for that window matches, so the skipped
  // WM_USER + 1 comes out.
  ASSERT_TRUE(PeekMessageW(&message, window_, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
}

TEST_F(WindowsTest, QuitComesAfterWhatWasPostedBeforeIt) {
  PostMessageW(window_, kPing, 1, 0);
  // The quit comes after the earlier post: GetMessageW returns TRUE for kPing, then FALSE with the
  // exit code 3 in wParam.
  PostQuitMessage(3);
  MSG message;
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, kPing);
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WindowsTest, GetWaitsForAPostFromAnotherThread) {
  std::thread poster([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageW(window_, kPing, 7, 0);
  });
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.wParam, 7u);
  // DispatchMessageW returns the procedure's answer, 7 + 1.
  EXPECT_EQ(DispatchMessageW(&message), 8);
  poster.join();
}

TEST_F(WindowsTest, DestroySendsWmDestroyAndDropsWhatWasQueued) {
  PostMessageW(window_, kPing, 1, 0);
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(recorded_.messages.back(), WM_DESTROY);
  MSG message;
  // The kPing queued before destruction is dropped with the window.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessageW(window_, kPing, 1, 0));
  // Waiting on a destroyed window returns -1 at once instead of blocking.
  EXPECT_EQ(GetMessageW(&message, window_, 0, 0), -1);
}

std::atomic<int> g_ticks{0};
// Timer callback counting ticks; atomic because the counter is global.
void CountTick(HWND, UINT, uintptr_t, DWORD) { ++g_ticks; }

TEST_F(WindowsTest, TimerHasAtMostOneTickWaitingAndDispatchCallsItsProcedure) {
  ce::FakeClock clock(1000);
  g_ticks = 0;
  // A null window with id 0 asks for a new id, which must not be 0.
  const uintptr_t id = SetTimer(nullptr, 0, 100, CountTick);
  ASSERT_NE(id, 0u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "not due yet";
  // Advancing 350 passes three periods of 100, yet only one WM_TIMER is waiting at a time.
  clock.Advance(350);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.wParam, id);
  DispatchMessageW(&message);
  EXPECT_EQ(g_ticks.load(), 1);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "three periods passed, one tick";
  // Once the waiting tick is taken, advancing one more period queues the next.
  clock.Advance(100);
  EXPECT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(nullptr, id));
  // A killed timer queues nothing, however far the clock moves.
  clock.Advance(1000);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, ThreadTimerIdsAreNeverHandedOutAgain) {
  const uintptr_t first = SetTimer(nullptr, 0, 50, CountTick);
  KillTimer(nullptr, first);
  const uintptr_t second = SetTimer(nullptr, 0, 50, CountTick);
  EXPECT_NE(first, second);
  // Setting an existing id re-arms that timer and returns the same id, whereas an id freed by
  // KillTimer is not given to a new timer.
  EXPECT_EQ(SetTimer(nullptr, second, 80, CountTick), second) << "an existing timer is re-armed";
  KillTimer(nullptr, second);
}

TEST_F(WindowsTest, WindowTimerTicksOnTheWindowAndBlockedGetWakesWhenTheFakeClockMoves) {
  ce::FakeClock clock(0);
  // A window timer with no callback: DispatchMessageW hands its WM_TIMER, wParam 9, to the window
  // procedure.
  ASSERT_NE(SetTimer(window_, 9, 100, nullptr), 0u);
  std::thread advancer([&clock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The main thread is blocked in GetMessageW by now; moving the fake clock must wake it to
    // queue the tick.
    clock.Advance(100);
  });
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.hwnd, window_);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.wParam, 9u);
  DispatchMessageW(&message);
  EXPECT_EQ(recorded_.messages.back(), WM_TIMER);
  advancer.join();
  KillTimer(window_, 9);
}

TEST_F(WindowsTest, RealClockTimerFires) {
  g_ticks = 0;
  // A 10 ms timer on the real clock, so GetMessageW waits in real time for the first tick.
  const uintptr_t id = SetTimer(nullptr, 0, 10, CountTick);
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_TIMER);
  DispatchMessageW(&message);
  EXPECT_EQ(g_ticks.load(), 1);
  KillTimer(nullptr, id);
}

}  // namespace
