/*
 * Checks that firing an event on the thread that connected to it runs the listener, while firing
 * it from another thread stops the process with the failed UI-thread assertion.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/events/event.h"
#include "platform/ce/velora_assert.h"

namespace {

int g_calls = 0;
void Count() { ++g_calls; }

// Only builds with asserts on check the thread; elsewhere the firing would
// simply race.
TEST(EventThreadDeathTest, FiringOffTheUiThreadAbortsWithTheFailedCheck) {
  if (!ce::kAssertsEnabled) GTEST_SKIP() << "asserts are off in this build";
  // The threadsafe style re-runs the test in a fresh process, which is needed because the death
  // statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Dispatcher dispatcher;
  Dispatcher::SetInstance(0, &dispatcher);
  zentrix::event<void()> changed;
  changed.Connect(&Count);

  changed.Fire();
  EXPECT_EQ(g_calls, 1) << "the registering thread is the UI thread";
  EXPECT_DEATH(std::thread([&changed] { changed.Fire(); }).join(),
               "Assertion failed: OnUiThread\\(\\) \\(.*foundation/events/event\\.h:[0-9]+\\)");
  Dispatcher::ClearInstances();
}

}  // namespace
