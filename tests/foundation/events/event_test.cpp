/*
 * Exercises zentrix::event, a list of listeners of three kinds (free functions, object and member
 * pairs, and other events) fired in connection order, and the single-listener delegate. Connect
 * refuses a listener equal to one already connected, and an event connected as a listener is owned
 * by the outer one. The tests fix the behaviour while firing: disconnected listeners are skipped
 * from then on, ones connected during a firing are reached at its end, and nested or throwing
 * firings leave the list consistent. A count hook reports the connected count after each accepted
 * connection. Every listener writes to g_log, which the tests compare.
 */
#include "foundation/events/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/events/delegate.h"

namespace {

using Event = zentrix::event<void(int)>;
using Handler = zentrix::detail::handler_base<void(int)>;

// Shared log of every listener call, written as name plus argument; the fixture clears it on
// construction.
std::vector<std::string> g_log;

void F(int value) { g_log.push_back("F" + std::to_string(value)); }
void G(int value) { g_log.push_back("G" + std::to_string(value)); }

// A member listener that logs its name and the argument, then runs what the
// test gave it to do on its next call.
struct Listener {
  std::string name;
  std::function<void()> then;

  void On(int value) {
    g_log.push_back(name + std::to_string(value));
    // The action is taken out before it runs, so it runs once and may set a new action without it
    // being lost.
    if (then) std::exchange(then, nullptr)();
  }
  void Other(int value) { g_log.push_back(name + "other" + std::to_string(value)); }
};

using Log = std::vector<std::string>;

class EventTest : public ::testing::Test {
 protected:
  EventTest() { g_log.clear(); }

  // The calls one firing makes.
  Log FireAndTake(Event& event, int value) {
    // Clearing first and taking the log afterwards means the result holds only this firing's
    // calls, in order.
    g_log.clear();
    event.Fire(value);
    return std::exchange(g_log, {});
  }

  // Four listeners with distinct names, none with an action until a test sets one.
  Listener a{"A", nullptr}, b{"B", nullptr}, c{"C", nullptr}, d{"D", nullptr};
};

TEST_F(EventTest, CallsEveryKindOfListenerInConnectionOrder) {
  Event event;
  // Allocated with new, since the outer event takes ownership once Connect accepts it.
  auto* inner = new Event;
  ASSERT_TRUE(inner->Connect(&c, &Listener::On));
  ASSERT_TRUE(event.Connect(&a, &Listener::On));
  ASSERT_TRUE(event.Connect(F));
  ASSERT_TRUE(event.Connect(inner));  // now the event's
  ASSERT_TRUE(event.Connect(&b, &Listener::On));
  event(4);
  // The inner event fires its own listener C at the place where it was connected, between F and B.
  EXPECT_EQ(g_log, (Log{"A4", "F4", "C4", "B4"}));
  // The inner event counts as one listener, whatever it holds itself.
  EXPECT_EQ(event.GetCount(), 4u);
}

TEST_F(EventTest, AnEqualListenerIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::function<bool(Event&)>> connects;
    std::vector<bool> accepted;
  };
  Listener* x = &a;
  Listener* y = &b;
  const auto f = [](Event& e) { return e.Connect(F); };
  const auto g = [](Event& e) { return e.Connect(G); };
  const auto xOn = [x](Event& e) { return e.Connect(x, &Listener::On); };
  const auto yOn = [y](Event& e) { return e.Connect(y, &Listener::On); };
  const auto xOther = [x](Event& e) { return e.Connect(x, &Listener::Other); };
  // A function is equal to the same function; a member listener is equal only when both object and
  // member match, and a function never equals a member.
  const Case cases[] = {
      {"same function", {f, f}, {true, false}},
      {"two functions", {f, g}, {true, true}},
      {"same member, same object", {xOn, xOn}, {true, false}},
      {"same member, two objects", {xOn, yOn}, {true, true}},
      {"two members, same object", {xOn, xOther}, {true, true}},
      {"a function and a member", {f, xOn, f, xOn}, {true, true, false, false}},
  };
  for (const auto& c : cases) {
    Event event;
    std::vector<bool> accepted;
    for (const auto& connect : c.connects) accepted.push_back(connect(event));
    EXPECT_EQ(accepted, c.accepted) << c.what;
    g_log.clear();
    event.Fire(0);
    // A refused connection adds nothing, so the count equals the number of calls one firing makes.
    EXPECT_EQ(g_log.size(), event.GetCount()) << c.what << ": one call per listener";
  }
}

TEST_F(EventTest, ARefusedListenerStaysTheCallers) {
  Event event;
  ASSERT_TRUE(event.Connect(F));
  // An equal listener built separately as a handler object, to test ownership of a refused
  // handler.
  auto duplicate = std::make_unique<zentrix::detail::function_handler<void(int)>>(F);
  // Refused, the handler is not taken, and the unique_ptr still owns and deletes it.
  EXPECT_FALSE(event.Connect(duplicate.get()));
  EXPECT_EQ(FireAndTake(event, 1), (Log{"F1"}));
}

TEST_F(EventTest, DisconnectRemovesOnlyAnEqualListener) {
  Event event;
  event.Connect(F);
  event.Connect(&a, &Listener::On);
  // Disconnecting a function, object or member that is not connected is ignored and leaves F and A
  // in place.
  event.Disconnect(G);
  event.Disconnect(&b, &Listener::On);
  event.Disconnect(&a, &Listener::Other);
  EXPECT_EQ(FireAndTake(event, 1), (Log{"F1", "A1"}));
  event.Disconnect(F);
  EXPECT_EQ(FireAndTake(event, 2), (Log{"A2"}));
  event.Disconnect(&a, &Listener::On);
  EXPECT_EQ(event.GetCount(), 0u);
  EXPECT_EQ(FireAndTake(event, 3), (Log{}));
}

TEST_F(EventTest, DisconnectingDuringFiringSkipsTheVictimFromThenOn) {
  struct Case {
    const char* what;
    char caller;
    char victim;
    Log first;
    Log second;
  };
  // Each case sets which listener disconnects which while firing. Removing the next one skips it
  // at once, while removing one already called only shows in the second firing; either way two
  // listeners remain.
  const Case cases[] = {
      {"itself", 'A', 'A', {"A1", "B1", "C1"}, {"B2", "C2"}},
      {"the next one", 'A', 'B', {"A1", "C1"}, {"A2", "C2"}},
      {"the last one", 'A', 'C', {"A1", "B1"}, {"A2", "B2"}},
      {"one already called", 'B', 'A', {"A1", "B1", "C1"}, {"B2", "C2"}},
  };
  for (const auto& c : cases) {
    Event event;
    Listener listeners[] = {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}};
    for (auto& listener : listeners) event.Connect(&listener, &Listener::On);
    Listener* victim = &listeners[c.victim - 'A'];
    // The victim is resolved once, before firing, so the action removes that exact listener.
    listeners[c.caller - 'A'].then = [&event, victim] { event.Disconnect(victim, &Listener::On); };
    EXPECT_EQ(FireAndTake(event, 1), c.first) << c.what;
    EXPECT_EQ(event.GetCount(), 2u) << c.what;
    EXPECT_EQ(FireAndTake(event, 2), c.second) << c.what;
  }
}

TEST_F(EventTest, AListenerConnectedDuringFiringIsCalledInTheSameFiring) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  bool accepted = false;
  a.then = [&] { accepted = event.Connect(&d, &Listener::On); };
  // D is connected by A and still called at the end of this same firing.
  EXPECT_EQ(FireAndTake(event, 1), (Log{"A1", "B1", "D1"}));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(FireAndTake(event, 2), (Log{"A2", "B2", "D2"}));
}

TEST_F(EventTest, AListenerDisconnectedDuringFiringMayBeConnectedAgain) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  event.Connect(&c, &Listener::On);
  bool accepted = false;
  a.then = [&] {
    event.Disconnect(&b, &Listener::On);
    accepted = event.Connect(&b, &Listener::On);
  };
  // Reconnecting b after removing it puts it at the end, so C now runs before B, in this firing
  // and the next.
  EXPECT_EQ(FireAndTake(event, 1), (Log{"A1", "C1", "B1"})) << "the new connection is at the end";
  EXPECT_TRUE(accepted);
  EXPECT_EQ(event.GetCount(), 3u);
  EXPECT_EQ(FireAndTake(event, 2), (Log{"A2", "C2", "B2"}));
}

TEST_F(EventTest, DisconnectDuringFiringMeansTheConnectedOneNotTheMarkedOne) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  a.then = [&] {
    // The removed b stays marked until the firing ends, so the last Disconnect must remove the
    // fresh connection; b is then never called.
    event.Disconnect(&b, &Listener::On);
    event.Connect(&b, &Listener::On);
    event.Disconnect(&b, &Listener::On);
  };
  EXPECT_EQ(FireAndTake(event, 1), (Log{"A1"}));
  EXPECT_EQ(FireAndTake(event, 2), (Log{"A2"}));
}

struct CountWatcher {
  std::vector<unsigned int> seen;
  void OnCount(unsigned int count) { seen.push_back(count); }
};

TEST_F(EventTest, TheCountHookSeesEveryAcceptedConnection) {
  Event event;
  CountWatcher watcher;
  event.SetCountHook(&watcher, &CountWatcher::OnCount);
  // Each accepted Connect calls the hook with the new count; refused connects and disconnects do
  // not, so seen is 1, 2, 2.
  event.Connect(F);
  event.Connect(F);  // refused
  event.Connect(&a, &Listener::On);
  event.Disconnect(F);
  event.Disconnect(G);
  event.Connect(G);
  EXPECT_EQ(watcher.seen, (std::vector<unsigned int>{1, 2, 2}));
}

TEST_F(EventTest, TheCountHookCountsOnlyConnectedListenersDuringFiring) {
  Event event;
  CountWatcher watcher;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  event.SetCountHook(&watcher, &CountWatcher::OnCount);
  a.then = [&] {
    event.Disconnect(&b, &Listener::On);
    // While firing, the hook counts only live listeners: a and the new F, not the marked b, giving
    // 2.
    event.Connect(F);
  };
  event.Fire(1);
  EXPECT_EQ(watcher.seen, (std::vector<unsigned int>{2}));
}

TEST_F(EventTest, AListenerMayFireItsOwnEventAgain) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  event.Connect(&c, &Listener::On);
  bool firingAfterInner = false;
  // A leaves and fires again; in the inner firing B removes C. The outer walk
  // still stands on A's node when the inner one ends.
  a.then = [&] {
    event.Disconnect(&a, &Listener::On);
    b.then = [&] { event.Disconnect(&c, &Listener::On); };
    event.Fire(2);
    firingAfterInner = event.IsFiring();
  };
  EXPECT_EQ(FireAndTake(event, 1), (Log{"A1", "B2", "B1"}));
  EXPECT_TRUE(firingAfterInner) << "the outer firing is still running";
  EXPECT_FALSE(event.IsFiring());
  EXPECT_EQ(event.GetCount(), 1u);
  EXPECT_EQ(FireAndTake(event, 3), (Log{"B3"}));
}

TEST_F(EventTest, NestedFiringsCallEveryListenerAtEachLevel) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  a.then = [&] { event.Fire(2); };
  // Each level calls every listener: A1, then A2 and B2 from the nested firing, then B1 when the
  // outer one resumes.
  EXPECT_EQ(FireAndTake(event, 1), (Log{"A1", "A2", "B2", "B1"}));
}

TEST_F(EventTest, FiringWithoutListenersDoesNothing) {
  Event event;
  CountWatcher watcher;
  event.SetCountHook(&watcher, &CountWatcher::OnCount);
  // With no listeners, firing neither calls the hook nor leaves the event marked as firing.
  event.Fire(1);
  EXPECT_FALSE(event.IsFiring());
  EXPECT_TRUE(watcher.seen.empty());
  // An empty event connected as a listener adds nothing to the log when fired.
  event.Connect(new Event);  // fired as a listener, it has none of its own
  event.Connect(F);
  EXPECT_EQ(FireAndTake(event, 2), (Log{"F2"}));
}

TEST_F(EventTest, AThrowingListenerEndsTheFiringCleanly) {
  Event event;
  event.Connect(&a, &Listener::On);
  event.Connect(&b, &Listener::On);
  event.Connect(&c, &Listener::On);
  a.then = [&] {
    event.Disconnect(&b, &Listener::On);
    throw std::runtime_error("listener failed");
  };
  // The exception passes out of Fire, the firing flag is cleared, and B's disconnection made
  // before the throw still holds, leaving A and C.
  EXPECT_THROW(event.Fire(1), std::runtime_error);
  EXPECT_FALSE(event.IsFiring());
  EXPECT_EQ(event.GetCount(), 2u);
  EXPECT_EQ(FireAndTake(event, 2), (Log{"A2", "C2"}));
}

TEST_F(EventTest, AnEventIsAListenerOfKindThreeEqualOnlyToItself) {
  auto* inner = new Event;
  inner->Connect(&a, &Listener::On);
  Event other, outer;
  // An event reports its own handler kind and is equal only to itself, not to another empty event.
  EXPECT_EQ(inner->Type(), zentrix::detail::kEventHandler);
  EXPECT_TRUE(inner->Equals(*inner));
  EXPECT_FALSE(inner->Equals(other));
  ASSERT_TRUE(outer.Connect(inner));  // now the outer event's
  // Connecting the same event pointer twice is refused as an equal listener.
  EXPECT_FALSE(outer.Connect(inner)) << "the same event twice";
  EXPECT_EQ(FireAndTake(outer, 5), (Log{"A5"}));
}

TEST_F(EventTest, ACloneHoldsClonesOfTheConnectedListenersButNoHook) {
  Event event;
  CountWatcher watcher;
  event.SetCountHook(&watcher, &CountWatcher::OnCount);
  event.Connect(&a, &Listener::On);
  event.Connect(F);
  event.Connect(&b, &Listener::On);
  b.then = [&] {
    // F is removed inside the firing, after it ran, so the clone made here skips it and holds only
    // A and B.
    event.Disconnect(F);
    std::unique_ptr<Handler> clone(event.Clone());
    auto& copy = static_cast<Event&>(*clone);
    EXPECT_EQ(copy.GetCount(), 2u) << "F, marked, is not cloned";
    copy.Connect(G);
    // Three hook calls came from the original's three connects; G connected on the clone adds
    // none.
    EXPECT_EQ(watcher.seen.size(), 3u) << "the clone has no hook";
    EXPECT_FALSE(copy.Equals(event));
    g_log.push_back("clone:");
    copy.Fire(9);
  };
  event.Fire(1);
  // F1 is logged because F ran before B removed it; the clone fires A, B, then the G it gained.
  EXPECT_EQ(g_log, (Log{"A1", "F1", "B1", "clone:", "A9", "B9", "G9"}));
}

TEST_F(EventTest, HandlersCloneEqualAndCompareOnlyWithTheirOwnKind) {
  const zentrix::detail::function_handler<void(int)> f(F);
  const zentrix::detail::member_handler<Listener, void(int)> member(&a, &Listener::On);
  struct Case {
    const Handler* handler;
    int type;
  };
  // A free function handler and a member handler, each with its own kind constant.
  const Case cases[] = {{&f, zentrix::detail::kFunctionHandler}, {&member, zentrix::detail::kMemberHandler}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.handler->Type(), c.type);
    std::unique_ptr<Handler> clone(c.handler->Clone());
    EXPECT_EQ(clone->Type(), c.type);
    EXPECT_TRUE(clone->Equals(*c.handler)) << c.type;
    EXPECT_TRUE(c.handler->Equals(*clone)) << c.type;
    for (const auto& other : cases) {
      if (other.handler == c.handler) continue;
      // Handlers of different kinds never compare equal, in either direction.
      EXPECT_FALSE(c.handler->Equals(*other.handler)) << c.type;
    }
    clone->Invoke(3);
  }
  // Each clone invokes its target: F logs F3 and the member on a logs A3.
  EXPECT_EQ(g_log, (Log{"F3", "A3"}));
}

struct Base {
  virtual ~Base() = default;
  virtual void On(int) {}
};
struct Derived : Base {};

TEST_F(EventTest, MemberHandlersOfDifferentClassesAreNeverEqual) {
  Derived object;
  // Both handlers name the same object and the same inherited function.
  const zentrix::detail::member_handler<Base, void(int)> asBase(&object, &Base::On);
  const zentrix::detail::member_handler<Derived, void(int)> asDerived(&object, &Derived::On);
  // Equality also requires the same class type, so these differ despite the shared target.
  EXPECT_FALSE(asBase.Equals(asDerived));
  EXPECT_FALSE(asDerived.Equals(asBase));
}

TEST_F(EventTest, ADelegateForwardsToItsOneListener) {
  zentrix::delegate<void(int)> empty;
  // An empty delegate is false, ignores Invoke, reports kind -1 and clones to null.
  EXPECT_FALSE(empty);
  empty.Invoke(1);
  EXPECT_EQ(empty.Type(), -1);
  EXPECT_EQ(empty.Clone(), nullptr);

  // The delegate takes the handler allocated here and forwards Type, Equals and Clone to it.
  zentrix::delegate<void(int)> held(new zentrix::detail::function_handler<void(int)>(F));
  EXPECT_TRUE(held);
  held.Invoke(2);
  EXPECT_EQ(held.Type(), zentrix::detail::kFunctionHandler);
  EXPECT_TRUE(held.Equals(zentrix::detail::function_handler<void(int)>(F)));
  EXPECT_FALSE(held.Equals(zentrix::detail::function_handler<void(int)>(G)));
  std::unique_ptr<Handler> clone(held.Clone());
  clone->Invoke(3);
  // Reset replaces the held handler, so the next Invoke reaches G.
  held.Reset(new zentrix::detail::function_handler<void(int)>(G));
  held.Invoke(4);
  EXPECT_EQ(g_log, (Log{"F2", "F3", "G4"}));
}

}  // namespace
