// Script timers on the shell's clock: a half-second timer fires after half a
// second, and one that was stopped stays stopped when its interval changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/app/application.h"
#include "platform/ce/time/clock.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using ::testing::HasSubstr;

class TimerBindingsTest : public velora::testing::ShellTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(TimerBindingsTest, AHalfSecondTimerFiresAndAStoppedOneStaysStopped) {
  ce::FakeClock clock(0);
  RunLua(
      "fired, stoppedFired, seenContext = 0, 0, nil\n"
      "running = timer(0.5, 'ctx')\n"
      "running.OnElapsed:Connect(function(t, context) fired = fired + 1 seenContext = context end)\n"
      "stopped = timer(0.5)\n"
      "stopped.OnElapsed:Connect(function() stoppedFired = stoppedFired + 1 end)\n"
      "stopped:Stop()\n"
      "stopped.interval = 0.25\n");
  EXPECT_EQ(Eval("running.interval"), "0.5");
  EXPECT_EQ(Eval("stopped:GetInterval()"), "0.25");
  clock.Advance(500);
  // The tick comes through the main loop and queues the elapsed call.
  RunLoopOnce();
  while (App().GetDispatcher().QueuedCount() > 0) App().GetDispatcher().ProcessOne();
  // The running timer's firing is the sentinel: the stopped one's quarter
  // second had passed twice by then.
  ASSERT_EQ(Eval("fired"), "1");
  EXPECT_EQ(Eval("seenContext"), "ctx");
  EXPECT_EQ(Eval("stoppedFired"), "0");
}

TEST_F(TimerBindingsTest, OtherArgumentCountsAreRefused) {
  for (const char* call : {"return timer()", "return timer(1, 2, 3)"}) {
    EXPECT_THAT(Failure(Movie().GetLuaState(), call), HasSubstr("No matching function for overloaded 'new_timer'"))
        << call;
  }
}

}  // namespace
