// A task's own thread: completion only through the dispatcher's pump, one
// thread at a time, cancelling, the references that keep a task alive, and
// the priorities the thread gets.
#include "services/common/async/async_task.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <boost/intrusive_ptr.hpp>

#include "platform/nuvex/debug.h"
#include "tests/services/common/async/probe_tasks.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace velora::testing {
namespace {

using Velora::IO::TaskPriority;
using Work = ThreadProbe::Work;

class AsyncTaskTest : public UiDispatcherTest {
 protected:
  Journal journal_;
  Destroyed destroyed_;
};

TEST_F(AsyncTaskTest, CompletionFiresOnlyFromThePumpAfterTheWorkIsHandedOver) {
  for (const int result : {1, 0}) {
    journal_.lines.clear();
    boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::Return, result, journal_));
    ASSERT_TRUE(task->Start());
    EXPECT_TRUE(task->IsRunning());
    // The thread is done and its completion queued: nothing has fired yet.
    ASSERT_TRUE(WaitFor([&] { return dispatcher_.QueuedCount() == 1; }));
    EXPECT_TRUE(journal_.lines.empty());
    EXPECT_TRUE(task->IsRunning());
    Pump(1);
    const std::string r = std::to_string(result);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver " + r, "complete " + r}));
    EXPECT_FALSE(task->IsRunning());
    EXPECT_EQ(task->GetReferenceCount(), 1);
  }
}

TEST_F(AsyncTaskTest, OneThreadAtATimeAndAFinishedTaskStartsAgain) {
  Gate gate;
  boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::WaitForGate, 1, journal_, nullptr, &gate));
  ASSERT_TRUE(task->Start());
  EXPECT_FALSE(task->Start());
  gate.Open();
  Pump(1);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 1", "complete 1"}));
  EXPECT_TRUE(task->Start());
  Pump(1);
  EXPECT_EQ(journal_.lines.size(), 4u);
}

TEST_F(AsyncTaskTest, CancelOfARunningTaskEndsItsThreadAndNothingFires) {
  boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::SpinUntilCancelled, 1, journal_));
  ASSERT_TRUE(task->Start());
  task->Cancel();
  EXPECT_FALSE(task->IsRunning());
  EXPECT_TRUE(task->finished);
  // Joined: the thread's reference is gone, and it posted nothing.
  EXPECT_EQ(task->GetReferenceCount(), 1);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  // A later task's completion is the sentinel that the queue was drained.
  boost::intrusive_ptr<ThreadProbe> sentinel(new ThreadProbe(Work::Return, 0, journal_));
  ASSERT_TRUE(sentinel->Start());
  Pump(1);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 0", "complete 0"}));
}

TEST_F(AsyncTaskTest, ACompletionAlreadyQueuedWhenCancelledFiresNothing) {
  boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::Return, 1, journal_));
  ASSERT_TRUE(task->Start());
  ASSERT_TRUE(WaitFor([&] { return dispatcher_.QueuedCount() == 1; }));
  task->Cancel();
  EXPECT_FALSE(task->IsRunning());
  Pump(1);
  EXPECT_TRUE(journal_.lines.empty());
  EXPECT_EQ(task->GetReferenceCount(), 1);
}

TEST_F(AsyncTaskTest, AStaleCompletionIsNotTakenForTheNextThreads) {
  Gate gate;
  boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::Return, 1, journal_));
  ASSERT_TRUE(task->Start());
  ASSERT_TRUE(WaitFor([&] { return dispatcher_.QueuedCount() == 1; }));
  task->Cancel();
  // Started again before the first thread's completion is handled.
  ASSERT_TRUE(task->Start());
  Pump(2);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 1", "complete 1"}));
  EXPECT_FALSE(task->IsRunning());
}

TEST_F(AsyncTaskTest, ATaskLetGoWhileRunningCompletesAndIsThenFreed) {
  Gate gate;
  auto* task = new ThreadProbe(Work::WaitForGate, 1, journal_, &destroyed_, &gate);
  task->AddRef();  // the script object's reference
  ASSERT_TRUE(task->Start());
  task->Release();  // the script object was collected
  EXPECT_EQ(destroyed_.count, 0);
  gate.Open();
  Pump(1);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"deliver 1", "complete 1"}));
  EXPECT_EQ(destroyed_.count, 1);
  EXPECT_EQ(destroyed_.offUiThread, 0);
}

TEST_F(AsyncTaskTest, ThreadsRunAtTheirPriorityAndNormalIsNeverApplied) {
  // Threads inherit their creator's nice value: one that no level gives
  // shows whether Normal was applied over it. It is reached by raising the
  // runner's own value (always allowed, up to 19), so the test holds under
  // any nice value it is run at.
  const auto self = static_cast<id_t>(gettid());
  const int ownNice = getpriority(PRIO_PROCESS, self);
  int creatorNice = std::max(ownNice, 1);
  while (creatorNice % 5 == 0) ++creatorNice;
  ASSERT_EQ(setpriority(PRIO_PROCESS, self, creatorNice), 0);
  const struct {
    TaskPriority::Value priority;
    int policy;
    int nice;
  } cases[] = {
      {TaskPriority::Normal, SCHED_OTHER, creatorNice},
      {TaskPriority::BelowNormal, SCHED_OTHER, 5},
      {TaskPriority::Lowest, SCHED_OTHER, 10},
      {TaskPriority::AboveIdle, SCHED_OTHER, 15},
      {TaskPriority::Idle, SCHED_IDLE, creatorNice},
  };
  for (const auto& c : cases) {
    boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::Return, 1, journal_));
    task->SetPriority(c.priority);
    EXPECT_EQ(task->GetPriority(), c.priority);
    ASSERT_TRUE(task->Start());
    Pump(1);
    EXPECT_EQ(task->policy, c.policy) << c.priority;
    EXPECT_EQ(task->nice, c.nice) << c.priority;
  }
  setpriority(PRIO_PROCESS, self, ownNice);
}

TEST_F(AsyncTaskTest, APriorityChangedWhileRunningIsReportedAndKeptForTheNextStart) {
  std::vector<std::u16string> traces;
  const auto connection =
      nuvex::Debug::OnTrace.Connect([&traces](std::u16string_view text) { traces.emplace_back(text); });
  Gate gate;
  boost::intrusive_ptr<ThreadProbe> task(new ThreadProbe(Work::WaitForGate, 1, journal_, nullptr, &gate));
  task->SetPriority(TaskPriority::BelowNormal);
  EXPECT_TRUE(traces.empty());
  ASSERT_TRUE(task->Start());
  task->SetPriority(TaskPriority::Idle);
  EXPECT_EQ(task->GetPriority(), TaskPriority::Idle);
  EXPECT_EQ(traces, std::vector<std::u16string>{u"Assertion failed: !m_hTaskThread, file io/imageloader, line 69"});
  gate.Open();
  Pump(1);
  nuvex::Debug::OnTrace.Disconnect(connection);
}

}  // namespace
}  // namespace velora::testing
