/*
 * Tests nuvex::Event: Fire calls listeners in the order Connect added them and passes every
 * argument on. A disconnection made while firing takes effect at once, even for listeners still to
 * come in that firing, while a connection made while firing waits for the next firing.
 */
#include "platform/nuvex/event.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nuvex::ConnectionId;
using nuvex::Event;

TEST(EventTest, ListenersRunInConnectionOrderWithTheArguments) {
  Event<int, const std::string&> event;
  std::string seen;
  event.Connect([&](int n, const std::string& text) { seen += "a" + std::to_string(n) + text; });
  event.Connect([&](int n, const std::string& text) { seen += "b" + std::to_string(n) + text; });
  event.Fire(7, "x");
  EXPECT_EQ(seen, "a7xb7x");
}

TEST(EventTest, ADisconnectedListenerIsNotCalledEvenLaterInTheSameFiring) {
  Event<> event;
  std::string seen;
  // Still 0 when the first listener is connected; that lambda reads it by reference at firing
  // time, after the next Connect has stored the real id.
  ConnectionId second = 0;
  event.Connect([&] {
    seen += "1";
    event.Disconnect(second);
  });
  second = event.Connect([&] { seen += "2"; });
  event.Fire();
  event.Fire();
  EXPECT_EQ(seen, "11");
}

TEST(EventTest, AListenerThatDisconnectsItselfRunsOnce) {
  Event<> event;
  int calls = 0;
  ConnectionId self = 0;
  self = event.Connect([&] {
    ++calls;
    event.Disconnect(self);
  });
  event.Fire();
  event.Fire();
  EXPECT_EQ(calls, 1);
}

TEST(EventTest, AListenerConnectedWhileFiringWaitsForTheNextFiring) {
  Event<> event;
  std::string seen;
  bool connected = false;
  event.Connect([&] {
    seen += "a";
    if (!connected) {
      connected = true;
      // The flag keeps each later firing from adding yet another "b" listener, which is why the
      // second firing logs one "b".
      event.Connect([&] { seen += "b"; });
    }
  });
  event.Fire();
  EXPECT_EQ(seen, "a");
  event.Fire();
  EXPECT_EQ(seen, "aab");
}

TEST(EventTest, DisconnectingAnUnknownIdChangesNothing) {
  Event<> event;
  int calls = 0;
  const ConnectionId id = event.Connect([&] { ++calls; });
  // No Connect on this event has returned this id, so Disconnect must ignore it.
  event.Disconnect(id + 100);
  event.Fire();
  EXPECT_EQ(calls, 1);
}

}  // namespace
