/*
 * Death tests for ce::Mutex::AssertHeld. It must abort with the HeldByThisThread assertion unless
 * the calling thread holds the mutex. A wait on a condition must also hand the mutex to another
 * thread and return with the waiter as its owner again.
 */
#include "platform/ce/annotated_mutex.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace {

// The parentheses are escaped because EXPECT_DEATH matches a regular expression.
constexpr char kNotHeld[] = "Assertion failed: HeldByThisThread\\(\\)";

// Only builds with asserts on know the owner.
class AnnotatedMutexDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ce::kAssertsEnabled) GTEST_SKIP() << "asserts are off in this build";
    // The threadsafe style reruns the test binary for each death check, which these tests need
    // because they start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  ce::Mutex mutex_;
};

TEST_F(AnnotatedMutexDeathTest, AssertHeldPassesOnlyOnTheThreadThatHoldsIt) {
  {
    ce::MutexLock lock(mutex_);
    mutex_.AssertHeld();
  }
  EXPECT_DEATH(mutex_.AssertHeld(), kNotHeld) << "let go of";
  ce::MutexLock lock(mutex_);
  EXPECT_DEATH(std::thread([this] { mutex_.AssertHeld(); }).join(), kNotHeld) << "held by another thread";
}

TEST_F(AnnotatedMutexDeathTest, AWaitGivesTheMutexUpAndTakesItBackAsTheOwner) {
  std::condition_variable_any changed;
  bool taken = false;
  ce::MutexLock lock(mutex_);
  std::thread other([&] {
    ce::MutexLock otherLock(mutex_);
    mutex_.AssertHeld();
    taken = true;
    changed.notify_all();
  });
  while (!taken) changed.wait(mutex_);
  // Back from the wait, this thread owns the mutex again.
  mutex_.AssertHeld();
  other.join();
}

}  // namespace
