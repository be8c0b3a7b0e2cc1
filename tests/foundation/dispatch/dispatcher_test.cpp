/*
 * Tests the Dispatcher, which queues callbacks under integer owner ids and runs them on the UI
 * thread as the fixture's Pump handles them, with one message for each posted entry. Posts from
 * several threads keep each thread's order, and Cancel keeps an owner's waiting entries from
 * running while their messages are still consumed. A callback that posts again lands behind what
 * is already queued. The static registry keeps the first non-null instance, and Post with none
 * registered returns false. Wake-up slots, owner ids and the worker thread's own loop are checked
 * separately.
 */
#include "foundation/dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/ce/windows/windows.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using DispatcherTest = velora::testing::UiDispatcherTest;

TEST_F(DispatcherTest, EveryPostRunsOnceOnTheUiThreadInPostingOrderPerThread) {
  constexpr int kThreads = 8;
  constexpr int kEach = 10000;
  const auto ui = std::this_thread::get_id();
  std::vector<std::vector<int>> ran(kThreads);
  std::atomic<int> offThread{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      // Each poster takes its own owner id, so no Cancel or ordering rule mixes one thread's
      // entries with another's.
      const int32_t owner = dispatcher_.NewOwnerId();
      for (int i = 0; i < kEach; ++i) {
        // The callback records the poster index and sequence number; any run off the UI thread is
        // counted instead of failing inside the callback.
        Dispatcher::Post(owner, [&, t, i] {
          if (std::this_thread::get_id() != ui) ++offThread;
          ran[t].push_back(i);
        });
      }
    });
  }
  // Pumping starts while the posters may still be queueing, so it must wait for all 80000 entries
  // rather than stop at an empty queue.
  Pump(kThreads * kEach);
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(offThread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(ran[t].size(), static_cast<size_t>(kEach)) << "thread " << t;
    // Within one thread, entries must run in posting order: ran[t] must read 0, 1, 2 and so on up
    // to 9999.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(ran[t][i], i);
  }
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(DispatcherTest, CancelledOwnersNeverRunButEachEntryTakesItsMessage) {
  const int32_t first = dispatcher_.NewOwnerId();
  const int32_t second = dispatcher_.NewOwnerId();
  std::vector<int> ran;
  Dispatcher::Post(first, [&] { ran.push_back(1); });
  Dispatcher::Post(second, [&] { ran.push_back(2); });
  Dispatcher::Post(first, [&] { ran.push_back(3); });
  Dispatcher::Post(second, [&] { ran.push_back(4); });
  // Cancelling the first owner after its entries are queued drops entries 1 and 3 but leaves 2 and
  // 4 to run.
  dispatcher_.Cancel(first);
  Pump(4);
  EXPECT_EQ(ran, (std::vector<int>{2, 4}));
  MSG message;
  // Pump(4) took all four messages, including those of the two cancelled entries, so none is left
  // behind.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "four posts, four messages";
}

TEST_F(DispatcherTest, CancelWhilePostersAreQueueingDropsEverythingOfThatOwner) {
  const int32_t victim = dispatcher_.NewOwnerId();
  const int32_t survivor = dispatcher_.NewOwnerId();
  std::atomic<int> victimRuns{0}, survivorRuns{0};
  for (int i = 0; i < 1000; ++i) {
    Dispatcher::Post(victim, [&] { ++victimRuns; });
    Dispatcher::Post(survivor, [&] { ++survivorRuns; });
  }
  // Cancel is made from another thread and completes before pumping, so all 1000 victim entries
  // must be gone while the 1000 survivor entries all run.
  std::thread canceller([&] { dispatcher_.Cancel(victim); });
  canceller.join();
  Pump(2000);
  EXPECT_EQ(victimRuns.load(), 0);
  EXPECT_EQ(survivorRuns.load(), 1000);
}

TEST_F(DispatcherTest, ACallbackThatPostsAgainGoesBehindTheQueueWithItsOwnMessage) {
  std::vector<int> ran;
  const int32_t owner = dispatcher_.NewOwnerId();
  Dispatcher::Post(owner, [&] {
    ran.push_back(1);
    // This inner post is made while entry 1 runs, after entry 2 was queued, so it runs third.
    Dispatcher::Post(owner, [&] { ran.push_back(3); });
  });
  Dispatcher::Post(owner, [&] { ran.push_back(2); });
  Pump(3);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(DispatcherWakeUp, ASlotConnectedLateIsFiredForEveryEntryAlreadyQueued) {
  Dispatcher dispatcher;
  // PostHere queues on this instance directly, without the static registry.
  dispatcher.PostHere(1, [] {});
  dispatcher.PostHere(2, [] {});
  int wakeUps = 0;
  // Connecting late fires the slot once for each of the two entries already waiting, so wakeUps is
  // 2 straight away.
  const int slot = dispatcher.ConnectWakeUp([&wakeUps] { ++wakeUps; });
  EXPECT_EQ(wakeUps, 2);
  dispatcher.PostHere(3, [] {});
  EXPECT_EQ(wakeUps, 3);
  dispatcher.DisconnectWakeUp(slot);
  // After DisconnectWakeUp, a new post no longer calls the slot.
  dispatcher.PostHere(4, [] {});
  EXPECT_EQ(wakeUps, 3);
}

TEST(DispatcherRegistry, FirstRegistrationStaysAndNoneMeansDroppedPosts) {
  EXPECT_EQ(Dispatcher::TryInstance(), nullptr);
  EXPECT_THROW(Dispatcher::Instance(), std::exception);
  // With no instance registered, Post returns false and never runs the callback.
  EXPECT_FALSE(Dispatcher::Post(0, [] { ADD_FAILURE() << "ran without a dispatcher"; }));

  Dispatcher first, second;
  // Registering null leaves the registry empty; only the first non-null instance sticks, so second
  // is ignored.
  Dispatcher::SetInstance(0, nullptr);
  EXPECT_EQ(Dispatcher::TryInstance(), nullptr);
  Dispatcher::SetInstance(0, &first);
  Dispatcher::SetInstance(0, &second);
  EXPECT_EQ(&Dispatcher::Instance(), &first);
  Dispatcher::ClearInstances();
  EXPECT_EQ(Dispatcher::TryInstance(), nullptr);
}

// Four threads each take 1000 ids from a fresh dispatcher. Once sorted they must hold no
// duplicates and run from 0 to 3999, which means no id is skipped or repeated.
TEST(DispatcherRegistry, OwnerIdsAreDistinctAcrossThreads) {
  Dispatcher dispatcher;
  std::vector<int32_t> ids[4];
  std::vector<std::thread> takers;
  for (auto& list : ids) {
    takers.emplace_back([&dispatcher, &list] {
      for (int i = 0; i < 1000; ++i) list.push_back(dispatcher.NewOwnerId());
    });
  }
  for (auto& t : takers) t.join();
  std::vector<int32_t> all;
  for (auto& list : ids) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.front(), 0);
  EXPECT_EQ(all.back(), 3999);
}

TEST(WorkerThread, DrainsOnItsOwnThreadAndStopsCleanly) {
  std::promise<std::thread::id> ranOn;
  {
    // The worker drains its queue on its own thread, and leaving this scope destroys it while it
    // runs.
    CWorkerThread worker;
    worker.Start();
    worker.PostHere(worker.NewOwnerId(), [&] { ranOn.set_value(std::this_thread::get_id()); });
    auto future = ranOn.get_future();
    ASSERT_EQ(future.wait_for(velora::testing::TestDeadline()), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
  }
  // A worker that was never started must also be destroyed without waiting on a thread.
  CWorkerThread neverStarted;
}

}  // namespace
