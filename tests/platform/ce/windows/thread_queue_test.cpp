/*
 * These tests check ce::ThreadQueue: a queue that a thread adopts through AdoptOnThisThread and
 * then drains with GetMessageW. PostQuit may come before any thread adopts the queue or while the
 * loop waits, and either way the loop ends. A thread that already has a queue of its own gets
 * false from AdoptOnThisThread and keeps that queue.
 */
#include "platform/ce/windows/thread_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/ce/windows/windows.h"
#include "tests/support/test_deadline.h"

namespace {

// What the owner thread's loop saw: how many messages came before the quit,
// and whether adopting the queue worked.
struct LoopOutcome {
  bool adopted = false;
  int messagesBeforeQuit = 0;
};

// Counts the messages GetMessageW returns before the quit; when adoption fails, it returns before
// any loop.
LoopOutcome RunLoop(const ce::ThreadQueue& queue, bool touchOwnQueueFirst) {
  LoopOutcome outcome;
  if (touchOwnQueueFirst) {
    MSG ignored;
    // Peeking gives the thread a queue of its own before adoption is tried.
    PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE);
  }
  outcome.adopted = queue.AdoptOnThisThread();
  if (!outcome.adopted) return outcome;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) ++outcome.messagesBeforeQuit;
  return outcome;
}

TEST(ThreadQueueTest, QuitPostedBeforeTheThreadStartsEndsItsLoop) {
  ce::ThreadQueue queue;
  // The quit is posted while no thread owns the queue; it must still be waiting when the loop
  // starts.
  queue.PostQuit(0);
  std::future<LoopOutcome> loop = std::async(std::launch::async, [&queue] { return RunLoop(queue, false); });
  // Bounded by the deadline, so a lost quit fails the test instead of hanging it.
  ASSERT_EQ(loop.wait_for(velora::testing::TestDeadline()), std::future_status::ready);
  const LoopOutcome outcome = loop.get();
  EXPECT_TRUE(outcome.adopted);
  EXPECT_EQ(outcome.messagesBeforeQuit, 0);
}

TEST(ThreadQueueTest, QuitPostedWhileTheLoopWaitsEndsIt) {
  ce::ThreadQueue queue;
  std::promise<HWND> windowMade;
  std::future<LoopOutcome> loop = std::async(std::launch::async, [&] {
    LoopOutcome outcome;
    outcome.adopted = queue.AdoptOnThisThread();
    // A window of the thread shows that messages posted to it reach the
    // adopted queue before the quit does.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"ThreadQueueTest";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"ThreadQueueTest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    windowMade.set_value(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) ++outcome.messagesBeforeQuit;
    DestroyWindow(window);
    UnregisterClassW(u"ThreadQueueTest", nullptr);
    return outcome;
  });
  HWND window = windowMade.get_future().get();
  // Posted before the quit, so the loop counts exactly this one message.
  ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
  queue.PostQuit(0);
  ASSERT_EQ(loop.wait_for(velora::testing::TestDeadline()), std::future_status::ready);
  const LoopOutcome outcome = loop.get();
  EXPECT_TRUE(outcome.adopted);
  EXPECT_EQ(outcome.messagesBeforeQuit, 1);
}

TEST(ThreadQueueTest, AThreadWithAQueueOfItsOwnKeepsIt) {
  ce::ThreadQueue queue;
  std::future<LoopOutcome> loop = std::async(std::launch::async, [&queue] { return RunLoop(queue, true); });
  // No deadline is needed here, since RunLoop returns before GetMessageW when adoption fails.
  EXPECT_FALSE(loop.get().adopted);
}

}  // namespace
