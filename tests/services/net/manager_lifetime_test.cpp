#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/services/net/connection_fixture.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(ConnectionTest, AManagerDestroyedAtOnceReturnsWithinASecond) {
  // Often enough that some of them end before their window thread has made
  // its window.
  for (int i = 0; i < 50; ++i) {
    const auto start = Clock::now();
    { ConnectionManager manager(fake_); }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << i;
  }
}

TEST_F(ConnectionTest, AWorkerThatOutlivesItsManagerReportsNothing) {
  fake_->Hold();
  StatusLog log;
  {
    boost::intrusive_ptr<IConnection> connection = Manager().Connect();
    log.Follow(*connection);
  }
  ASSERT_TRUE(fake_->WaitForAttempts(1));
  const auto start = Clock::now();
  manager_.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  fake_->Unhold();
  // The connection's end (its handle given back) comes after the worker and
  // every report it posted have let it go.
  ASSERT_TRUE(PumpUntil([&] { return !fake_->Released().empty(); }));
  PumpWaiting();
  EXPECT_TRUE(log.heard.empty());
}

TEST_F(ConnectionTest, ReportsQueuedBeforeTheManagerEndsAreDropped) {
  StatusLog log;
  boost::intrusive_ptr<IConnection> connection = Manager().Connect();
  log.Follow(*connection);
  connection.reset();
  // Both reports are queued once the worker has let the connection go to
  // them; nothing has run them, since nothing pumped.
  ASSERT_TRUE(fake_->WaitForAttempts(1));
  const auto deadline = Clock::now() + TestDeadline();
  while (dispatcher_.QueuedCount() < 2 && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(dispatcher_.QueuedCount(), 2u);
  manager_.reset();
  ASSERT_TRUE(PumpUntil([&] { return !fake_->Released().empty(); }));
  EXPECT_TRUE(log.heard.empty());
}

}  // namespace
}  // namespace velora::testing
