/*
 * Tests the timer, whose interval is a fixed-point count of seconds in which 65536 is one second,
 * turned into whole milliseconds for a WM_TIMER driven by the fake clock. Each tick queues at most
 * one elapsed call on the dispatcher; a later tick cancels the waiting one and queues afresh. Stop
 * and destruction cancel a waiting call. Listeners are C++ members or Lua functions, and the Lua
 * listener also gets the timer's context value.
 */
#include "foundation/dispatch/timer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ce/time/clock.h"
#include "platform/lua/call_context.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace {

using zentrix::timer;

// A member listener that records which timer fired and fails if it is called off the thread that
// built it.
struct Recorder {
  void OnElapsed(timer* source, LuaFunction) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    fired.push_back(source);
  }
  std::thread::id ui = std::this_thread::get_id();
  std::vector<timer*> fired;
};

class TimerTest : public velora::testing::UiDispatcherTest {
 protected:
  Recorder recorder_;
  // An alias, so the tests read the recorder's list directly.
  std::vector<timer*>& fired = recorder_.fired;
};

TEST(TimerPeriod, IntervalsInSixteenSixteenSecondsBecomeMilliseconds) {
  const struct {
    int32_t interval;
    UINT milliseconds;
  } cases[] = {{65536, 1000}, {32768, 500}, {0, 0}, {-65536, 0}, {655360, 10000}, {1, 0}, {66, 1}};
  for (const auto& c : cases) EXPECT_EQ(timer::PeriodMilliseconds(c.interval), c.milliseconds) << c.interval;
}

TEST_F(TimerTest, ElapsedFiresOnTheUiThreadAndNeverTwoWait) {
  ce::FakeClock clock(0);
  timer t(65536);
  t.Connect(&recorder_, &Recorder::OnElapsed);
  ASSERT_TRUE(t.IsRunning());

  MSG message;
  clock.Advance(1000);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessageW(&message);  // the tick posts the elapsed call
  clock.Advance(1000);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessageW(&message);  // a second tick replaces the waiting call
  // The first tick's call is cancelled but still counted in the queue, next to the second tick's
  // call.
  EXPECT_EQ(dispatcher_.QueuedCount(), 2u) << "the first call stays queued, cancelled";
  PumpWaiting();
  ASSERT_EQ(fired.size(), 1u) << "two ticks before the call ran give one firing";
  EXPECT_EQ(fired[0], &t);
}

TEST_F(TimerTest, StopAndDestructionDropTheWaitingCall) {
  ce::FakeClock clock(0);
  MSG message;
  {
    timer t(65536);
    t.Connect(&recorder_, &Recorder::OnElapsed);
    clock.Advance(1000);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageW(&message);
    // Stop comes after the tick queued its call, so it must cancel that waiting call as well as
    // the timer.
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    PumpWaiting();
    EXPECT_TRUE(fired.empty());

    t.Start();
    clock.Advance(1000);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessageW(&message);
  }
  // The timer's destructor ran after the second tick, so that tick's queued call must also be
  // dropped.
  PumpWaiting();
  EXPECT_TRUE(fired.empty());
}

TEST_F(TimerTest, IntervalChangesAndStartsFollowTheRunningState) {
  ce::FakeClock clock(0);
  timer t(65536);
  t.Stop();
  // Changing the interval of a stopped timer must not restart it.
  t.SetInterval(32768);
  EXPECT_FALSE(t.IsRunning()) << "a stopped timer stays stopped";
  t.Start();
  t.Connect(&recorder_, &Recorder::OnElapsed);
  clock.Advance(500);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "half a second now";
  // The WM_TIMER wParam identifies the running system timer; a second Start must not replace it.
  const uintptr_t id = message.wParam;
  t.Start();
  clock.Advance(500);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(message.wParam, id) << "Start on a running timer keeps it";
}

TEST_F(TimerTest, ALuaListenerGetsTheTimerAndItsContext) {
  ce::FakeClock clock(0);
  lua_State* L = lua_extras::NewState();
  luaL_openlibs(L);
  ASSERT_EQ(luaL_dostring(L, "calls = {} function onElapsed(t, context) calls[#calls + 1] = context end"), 0);
  lua_getglobal(L, "onElapsed");
  // Both the listener function and the "ctx" string are held as references, so they stay usable
  // after being popped from the stack.
  const LuaFunction listener(L, -1);
  lua_pushstring(L, "ctx");
  const LuaFunction context(L, -1);
  lua_pop(L, 2);

  // The context passed at construction is handed to every listener call as its second argument.
  timer t(65536, context);
  t.Connect(listener);
  clock.Advance(1000);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessageW(&message);
  PumpWaiting();
  ASSERT_EQ(luaL_dostring(L, "return #calls, calls[1]"), 0);
  EXPECT_EQ(lua_tointeger(L, -2), 1);
  EXPECT_STREQ(lua_tostring(L, -1), "ctx");
  lua_close(L);
}

}  // namespace
