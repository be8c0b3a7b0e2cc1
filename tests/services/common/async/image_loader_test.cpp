// The shared pool: jobs complete through the dispatcher's pump with their
// delivery first, one id per job, cancelling queued and running jobs, and a
// stop that wins over queued work and lets a stuck worker go.
#include "services/common/async/image_loader.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "tests/services/common/async/probe_tasks.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"

namespace velora::testing {
namespace {

using Velora::IO::ImageLoader;

class ImageLoaderTest : public UiDispatcherTest {
 protected:
  // Shutting the pool down after every test keeps workers and queued jobs from outliving the
  // fixture's journal and the test's gates.
  void TearDown() override {
    ImageLoader::Shutdown();
    UiDispatcherTest::TearDown();
  }

  using Probe = boost::intrusive_ptr<PoolProbe>;

  Journal journal_;
  Destroyed destroyed_;
};

TEST_F(ImageLoaderTest, JobsDeliverThenCompleteOnTheUiThreadAndClearTheirId) {
  ImageLoader& pool = ImageLoader::Instance();
  Probe first(new PoolProbe(1, journal_));
  Probe second(new PoolProbe(0, journal_));
  const uint64_t a = pool.QueueJob(first.get());
  const uint64_t b = pool.QueueJob(second.get());
  EXPECT_NE(a, 0u);
  // Job ids are nonzero and handed out in sequence, so the second job gets a + 1.
  EXPECT_EQ(b, a + 1);
  Pump(2);
  ASSERT_EQ(journal_.lines.size(), 4u);
  // The two jobs may finish in either order. Each pair is therefore only checked to be a "deliver"
  // followed directly by the "complete" with the same result.
  for (size_t i = 0; i < 4; i += 2) {
    EXPECT_EQ(journal_.lines[i].substr(0, 8), "deliver ");
    EXPECT_EQ(journal_.lines[i + 1], "complete " + journal_.lines[i].substr(8));
  }
  // After completion the task's id is cleared to 0 and the old id is no longer pending. Id 0 is
  // never pending. A reference count of 1 shows the pool has given its reference back.
  EXPECT_EQ(first->JobId(), 0u);
  EXPECT_FALSE(pool.IsJobPending(a));
  EXPECT_FALSE(pool.IsJobPending(0));
  EXPECT_EQ(first->GetReferenceCount(), 1);
}

TEST_F(ImageLoaderTest, PendingFollowsQueuedRunningAndCancelled) {
  ImageLoader& pool = ImageLoader::Instance();
  Gate gate;
  Probe blockers[] = {Probe(new PoolProbe(1, journal_, &gate)), Probe(new PoolProbe(1, journal_, &gate))};
  for (const Probe& blocker : blockers) pool.QueueJob(blocker.get());
  // The two gated blockers are taken to occupy the workers, so the next queued job has to wait in
  // the queue.
  ASSERT_TRUE(WaitFor([&] { return blockers[0]->started && blockers[1]->started; }));
  Probe queued(new PoolProbe(1, journal_, nullptr, &destroyed_));
  const uint64_t running = blockers[0]->JobId();
  const uint64_t waiting = pool.QueueJob(queued.get());
  EXPECT_TRUE(pool.IsJobPending(running));
  EXPECT_TRUE(pool.IsJobPending(waiting));
  // Cancelling works on both a waiting job and a running one. Both stop counting as pending at
  // once, while the other blocker remains pending.
  pool.CancelJob(waiting);
  pool.CancelJob(running);
  EXPECT_FALSE(pool.IsJobPending(waiting));
  EXPECT_FALSE(pool.IsJobPending(running));
  EXPECT_TRUE(pool.IsJobPending(blockers[1]->JobId()));
  gate.Open();
  // The cancelled running job reports nothing; its reference still comes
  // back through the UI thread.
  ASSERT_TRUE(PumpUntil([&] { return blockers[0]->GetReferenceCount() == 1 && journal_.lines.size() == 2; }));
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 1", "complete 1"}));
  // Stopping the pool drops the cancelled queued job without running it (runs stays 0) and
  // releases the pool's reference to it.
  ImageLoader::Shutdown();
  PumpWaiting();
  EXPECT_EQ(journal_.lines.size(), 2u);
  EXPECT_EQ(queued->runs, 0);
  EXPECT_EQ(queued->GetReferenceCount(), 1);
}

TEST_F(ImageLoaderTest, AStopWinsOverQueuedJobsWhichDropTheirReferencesUnfired) {
  Gate gate;
  {
    ImageLoader& pool = ImageLoader::Instance();
    Probe blockers[] = {Probe(new PoolProbe(1, journal_, &gate)), Probe(new PoolProbe(1, journal_, &gate))};
    for (const Probe& blocker : blockers) pool.QueueJob(blocker.get());
    ASSERT_TRUE(WaitFor([&] { return blockers[0]->started && blockers[1]->started; }));
  }
  // Queued behind the busy workers, each held by its job alone.
  for (int i = 0; i < 3; ++i) ImageLoader::Instance().QueueJob(new PoolProbe(1, journal_, nullptr, &destroyed_));
  // Shutdown runs on its own thread because it waits for the gated workers. The three queued jobs
  // are held only by the pool, and they are destroyed before the gate opens, which shows queued
  // work is discarded first.
  std::thread stopper(&ImageLoader::Shutdown);
  ASSERT_TRUE(WaitFor([&] { return destroyed_.count == 3; }));
  gate.Open();
  stopper.join();
  PumpWaiting();
  // The running jobs ended after the stop: they report nothing either.
  EXPECT_TRUE(journal_.lines.empty());
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(ImageLoaderTest, AWorkerStuckAtTheStopIsLetGoAndEndsQuietly) {
  Gate gate;
  Probe stuck(new PoolProbe(1, journal_, &gate));
  ImageLoader::Instance().QueueJob(stuck.get());
  ASSERT_TRUE(WaitFor([&] { return stuck->started.load(); }));
  const auto before = std::chrono::steady_clock::now();
  ImageLoader::Shutdown();
  // Shutdown waits at least kStopTimeout for the stuck worker before letting it go.
  EXPECT_GE(std::chrono::steady_clock::now() - before, ImageLoader::kStopTimeout);
  gate.Open();
  // The let-go worker still finds its state and hands the job's reference back.
  ASSERT_TRUE(PumpUntil([&] { return stuck->GetReferenceCount() == 1; }));
  EXPECT_TRUE(journal_.lines.empty());
}

// The pool holds the only reference, and the job runs on a worker, yet it must still be destroyed
// on the UI thread.
TEST_F(ImageLoaderTest, ACancelledJobHeldByNothingElseIsFreedOnTheUiThread) {
  Gate gate;
  auto* task = new PoolProbe(1, journal_, &gate, &destroyed_);
  ImageLoader& pool = ImageLoader::Instance();
  const uint64_t id = pool.QueueJob(task);
  ASSERT_TRUE(WaitFor([&] { return task->started.load(); }));
  pool.CancelJob(id);
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return destroyed_.count == 1; }));
  EXPECT_EQ(destroyed_.offUiThread, 0);
  EXPECT_TRUE(journal_.lines.empty());
}

TEST_F(ImageLoaderTest, ATaskLetGoWhileQueuedCompletesAndIsThenFreed) {
  Gate gate;
  auto* task = new PoolProbe(1, journal_, &gate, &destroyed_);
  // AddRef and Release stand for an outside holder letting go. The pool's reference then keeps the
  // queued job alive until it completes, after which it is freed on the UI thread.
  task->AddRef();
  ImageLoader::Instance().QueueJob(task);
  task->Release();
  EXPECT_EQ(destroyed_.count, 0);
  gate.Open();
  Pump(1);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 1", "complete 1"}));
  EXPECT_EQ(destroyed_.count, 1);
  EXPECT_EQ(destroyed_.offUiThread, 0);
}

}  // namespace
}  // namespace velora::testing
