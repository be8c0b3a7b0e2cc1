/*
 * OnUiThread is true on the thread that made the first registration with Dispatcher::SetInstance,
 * and on any thread while none is registered. A later registration is ignored along with its
 * thread, and ClearInstances drops the recorded thread with the instance.
 */
#include "foundation/dispatch/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/dispatch/dispatcher.h"

namespace {

// Asks OnUiThread from a fresh thread that is joined before the answer is read.
bool OnUiThreadElsewhere() {
  bool answer = false;
  std::thread([&answer] { answer = OnUiThread(); }).join();
  return answer;
}

TEST(UiThread, IsTheThreadThatRegisteredTheDispatcherAndAnyThreadWhileNoneIs) {
  ASSERT_EQ(Dispatcher::TryInstance(), nullptr);
  EXPECT_TRUE(OnUiThread());
  EXPECT_TRUE(OnUiThreadElsewhere()) << "no dispatcher: no thread is wrong";

  Dispatcher dispatcher;
  Dispatcher::SetInstance(0, &dispatcher);
  EXPECT_TRUE(OnUiThread());
  EXPECT_FALSE(OnUiThreadElsewhere());

  Dispatcher::ClearInstances();
  EXPECT_TRUE(OnUiThreadElsewhere()) << "cleared with the registration";
}

TEST(UiThread, RegisteringFromAnotherThreadMakesThatOneTheUiThread) {
  Dispatcher dispatcher;
  std::thread([&dispatcher] { Dispatcher::SetInstance(0, &dispatcher); }).join();
  // The registering thread becomes the UI thread, so the test's own thread no longer is.
  EXPECT_FALSE(OnUiThread());

  Dispatcher ignored;
  Dispatcher::SetInstance(0, &ignored);
  EXPECT_FALSE(OnUiThread()) << "a second registration is ignored, and so is its thread";
  Dispatcher::ClearInstances();
  EXPECT_TRUE(OnUiThread());
}

}  // namespace
