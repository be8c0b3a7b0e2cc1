/*
 * Exercises the script face of zentrix events. Small C bindings, exposed as Lua globals with an
 * event pointer as their upvalue, let scripts connect, disconnect and fire. Listeners append lines
 * to a Lua log table, which the tests read back and reset. The fixture predefines record-made
 * listeners f, g and h, and a derived fixture captures raw arguments to check how native values
 * convert. The cases cover listener equality, argument conversion, failing listeners, native
 * exceptions, closed states, coroutines, changes made during firing, and clones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/events/event.h"
#include "foundation/lua/lua_call.h"
#include "foundation/strings/bstring.h"
#include "platform/nuvex/swig_object.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using velora::testing::LuaStateTest;
using IntEvent = zentrix::event<void(int)>;

// Returns the script interface that Expose stored as upvalue 1; the light userdata must be read
// back as exactly the pointer type it was stored as.
zentrix::detail::ILuaEvent* FaceOf(lua_State* L) {
  return static_cast<zentrix::detail::ILuaEvent*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The bindings a script would reach the event's script face through.
int ConnectBinding(lua_State* L) {
  // A second argument, even nil, is passed as the context; the refusal cases show that a nil
  // context compares equal to having none.
  const LuaFunction function(L, 1);
  if (lua_gettop(L) >= 2) {
    FaceOf(L)->Connect(function, LuaFunction(L, 2));
  } else {
    FaceOf(L)->Connect(function);
  }
  return 0;
}

// Mirrors ConnectBinding, so disconnect(f) only matches a listener that was connected without a
// context.
int DisconnectBinding(lua_State* L) {
  const LuaFunction function(L, 1);
  if (lua_gettop(L) >= 2) {
    FaceOf(L)->Disconnect(function, LuaFunction(L, 2));
  } else {
    FaceOf(L)->Disconnect(function);
  }
  return 0;
}

int FireBinding(lua_State* L) {
  // Reads the upvalue as IntEvent because ExposeFire stores the whole event pointer rather than
  // its script interface.
  auto* event = static_cast<IntEvent*>(lua_touserdata(L, lua_upvalueindex(1)));
  event->Fire(zentrix::ToInt32(L, 1));
  return 0;
}

int ThrowBinding(lua_State* L) {
  // Per the exception test, the exception thrown inside CallNative is expected to reach the code
  // that fired the event rather than stay in Lua.
  zentrix::CallNative(L, [] { throw std::runtime_error("native failure"); });
  return 0;
}

class LuaEventTest : public LuaStateTest {
 protected:
  LuaEventTest() {
    // record(name) builds a listener that logs its name followed by each argument passed through
    // tostring, so g connected with 'ctx' and fired with 7 and true logs "g ctx 7 true".
    Run("log = {}\n"
        "function record(name)\n"
        "  return function(...)\n"
        "    local parts = {name}\n"
        "    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
        "    log[#log + 1] = table.concat(parts, ' ')\n"
        "  end\n"
        "end\n"
        "f, g, h = record('f'), record('g'), record('h')");
  }

  template <class Signature>
  void Expose(zentrix::event<Signature>& event) {
    // The pointer is converted to the interface before it is stored, because FaceOf casts the
    // light userdata straight back to ILuaEvent*.
    zentrix::detail::ILuaEvent* face = &event;
    lua_pushlightuserdata(L, face);
    lua_pushcclosure(L, ConnectBinding, 1);
    lua_setglobal(L, "connect");
    lua_pushlightuserdata(L, face);
    lua_pushcclosure(L, DisconnectBinding, 1);
    lua_setglobal(L, "disconnect");
  }

  void ExposeFire(IntEvent& event) {
    lua_pushlightuserdata(L, &event);
    lua_pushcclosure(L, FireBinding, 1);
    lua_setglobal(L, "fire");
  }

  std::string TakeLog() {
    // Joins the logged lines with ", " and empties the log, so the next check starts fresh.
    std::string text = Eval("table.concat(log, ', ')");
    Run("log = {}");
    return text;
  }
};

TEST_F(LuaEventTest, ListenersGetTheirContextFirstThenTheArguments) {
  zentrix::event<void(unsigned int, const bool&)> event;
  Expose(event);
  Run("connect(f); connect(g, 'ctx'); connect(h, 12)");
  // A context, when one is given, comes before the fired arguments.
  event.Fire(7, true);
  EXPECT_EQ(TakeLog(), "f 7 true, g ctx 7 true, h 12 7 true");
  // Firing must leave the Lua stack balanced.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEventTest, AnEqualListenerIsRefused) {
  struct Case {
    const char* script;
    unsigned int listeners;
  };
  // A connection is refused when both its function and its context equal those of an existing
  // listener. Strings compare by value and tables by identity, so two {} differ. Two record('x')
  // closures are distinct functions, and non-function arguments connect nothing.
  const Case cases[] = {
      {"connect(f); connect(f)", 1},
      {"connect(f); connect(f, 'x')", 2},
      {"connect(f, 'x'); connect(f, 'x')", 1},
      {"connect(f, 'x'); connect(f, 'y')", 2},
      {"connect(f, {}); connect(f, {})", 2},
      {"t = {}; connect(f, t); connect(f, t)", 1},
      {"connect(f, nil); connect(f)", 1},
      {"connect(f); connect(g)", 2},
      {"connect(record('x')); connect(record('x'))", 2},
      {"connect(nil); connect(5); connect('f'); connect({})", 0},
  };
  for (const auto& c : cases) {
    IntEvent event;
    Expose(event);
    std::vector<unsigned int> counts;
    // Invoked on each accepted connection; only the number of calls is checked, which must equal
    // the final listener count.
    struct Hook : zentrix::detail::handler_base<void(unsigned int)> {
      std::vector<unsigned int>* counts;
      explicit Hook(std::vector<unsigned int>* c) : counts(c) {}
      void Invoke(unsigned int n) override { counts->push_back(n); }
      handler_base* Clone() const override { return new Hook(counts); }
      int Type() const override { return 99; }
      bool Equals(const handler_base&) const override { return false; }
    };
    event.SetCountHook(new Hook(&counts));
    Run(c.script);
    EXPECT_EQ(event.GetCount(), c.listeners) << c.script;
    EXPECT_EQ(counts.size(), c.listeners) << c.script << ": the hook sees accepted connections only";
    Run("log = {}");
    event.Fire(1);
    // One firing must log exactly one line per accepted listener.
    EXPECT_EQ(Eval("#log"), std::to_string(c.listeners)) << c.script;
  }
}

TEST_F(LuaEventTest, DisconnectMatchesFunctionAndContext) {
  struct Case {
    const char* script;
    const char* called;
  };
  // disconnect removes only the listener that matches both function and context. tostring of a
  // table includes its address, so the log is compared by prefix, with "f table" as the expected
  // start.
  const Case cases[] = {
      {"connect(f); connect(f, 'x'); disconnect(f)", "f x 1"},
      {"connect(f); connect(f, 'x'); disconnect(f, 'x')", "f 1"},
      {"connect(f); disconnect(g); disconnect(f, 'x')", "f 1"},
      {"connect(f, {}); disconnect(f, {})", "f table"},
      {"t = {}; connect(f, t); disconnect(f, t)", ""},
      {"connect(f); disconnect(nil); disconnect(5)", "f 1"},
  };
  for (const auto& c : cases) {
    IntEvent event;
    Expose(event);
    Run(c.script);
    event.Fire(1);
    const std::string log = TakeLog();
    EXPECT_EQ(log.substr(0, std::string(c.called).size()), c.called) << c.script;
    // Checked separately because an empty prefix would match any log.
    EXPECT_EQ(log.empty(), std::string(c.called).empty()) << c.script;
  }
}

// What a listener received, one entry per argument.
struct Expected {
  // Lua type tag of the received value; number holds a numeric value, or a boolean as 0 or 1, and
  // text holds a string's bytes.
  int type;
  double number = 0;
  std::string text;
};
Expected Number(double n) { return {LUA_TNUMBER, n, ""}; }
Expected Text(std::string s) { return {LUA_TSTRING, 0, std::move(s)}; }
Expected Boolean(bool b) { return {LUA_TBOOLEAN, b ? 1.0 : 0.0, ""}; }
Expected Nil() { return {LUA_TNIL, 0, ""}; }

enum class Colour { kRed = 3 };

class LuaArgumentTest : public LuaEventTest {
 protected:
  // capture stores every argument in got together with their count n, so trailing nils are still
  // counted.
  LuaArgumentTest() { Run("function capture(...) got = {n = select('#', ...), ...} end"); }

  template <class... Args>
  void FireToCapture(Args... args) {
    // The event's signature comes from the argument types, so an explicit template list can choose
    // reference or pointer parameters; the event lives only for this one firing.
    zentrix::event<void(Args...)> event;
    event.Connect(Global("capture"));
    event.Fire(args...);
  }

  // Leaves got[index] on the stack.
  int PushGot(int index) {
    lua_getglobal(L, "got");
    lua_rawgeti(L, -1, index);
    // Removes the got table beneath the value, so the net change to the stack is one slot.
    lua_remove(L, -2);
    return lua_type(L, -1);
  }

  std::vector<Expected> Got() {
    std::vector<Expected> got;
    // got.n gives the argument count, not the table length, because nil arguments leave holes.
    const int count = std::stoi(Eval("got.n"));
    for (int i = 1; i <= count; ++i) {
      Expected value{PushGot(i), 0, ""};
      if (value.type == LUA_TNUMBER) value.number = lua_tonumber(L, -1);
      if (value.type == LUA_TBOOLEAN) value.number = lua_toboolean(L, -1);
      // The length comes from lua_objlen, so strings with embedded zero bytes are copied whole.
      if (value.type == LUA_TSTRING) value.text.assign(lua_tostring(L, -1), lua_objlen(L, -1));
      lua_pop(L, 1);
      got.push_back(value);
    }
    return got;
  }

  const nuvex::SwigObject* GotObject(int index) {
    // The returned pointer stays valid after the pop because the global got still references the
    // userdata.
    if (PushGot(index) != LUA_TUSERDATA) return nullptr;
    const auto* object = static_cast<const nuvex::SwigObject*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return object;
  }
};

TEST_F(LuaArgumentTest, NativeArgumentsArriveConverted) {
  // UTF-16 text with a high surrogate and no low surrogate after it.
  const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
  struct Case {
    const char* what;
    std::function<void()> fire;
    std::vector<Expected> expected;
  };
  // 2^40 and the largest 32-bit unsigned arrive exactly, and an enumeration arrives as its
  // underlying value. The double 1/3 is expected as 21845/65536, since 1/3 × 65536 = 21845.33 with
  // the fraction dropped. Text arrives as UTF-8, with ü and ß two bytes each, and the lone
  // surrogate becomes the UTF-8 replacement character. A null wide string and a script object
  // without a type both arrive as nil.
  const Case cases[] = {
      {"largest unsigned", [&] { FireToCapture(4294967295u); }, {Number(4294967295.0)}},
      {"negative int", [&] { FireToCapture(-5); }, {Number(-5)}},
      {"enumeration", [&] { FireToCapture(Colour::kRed); }, {Number(3)}},
      {"64-bit integer", [&] { FireToCapture(int64_t{1} << 40); }, {Number(1099511627776.0)}},
      {"unsigned and bool", [&] { FireToCapture<unsigned int, const bool&>(1, true); }, {Number(1), Boolean(true)}},
      {"three unsigned", [&] { FireToCapture(1u, 2u, 3u); }, {Number(1), Number(2), Number(3)}},
      {"false", [&] { FireToCapture(false); }, {Boolean(false)}},
      {"double half", [&] { FireToCapture(0.5); }, {Number(0.5)}},
      {"double third", [&] { FireToCapture(1.0 / 3); }, {Number(21845 / 65536.0)}},
      {"float", [&] { FireToCapture(-1.75f); }, {Number(-1.75)}},
      {"text",
       [&] {
         FireToCapture(
             Velora::string(u"Gr\u00FC\u00DF"
                            "e"));
       },
       {Text("Gr\xC3\xBC\xC3\x9F"
             "e")}},
      {"lone surrogate", [&] { FireToCapture(Velora::string(loneSurrogate)); }, {Text("a\xEF\xBF\xBD")}},
      {"wide text", [&] { FireToCapture<const char16_t*>(u"abc"); }, {Text("abc")}},
      {"null wide text", [&] { FireToCapture<const char16_t*>(nullptr); }, {Nil()}},
      {"script object without type",
       [&] {
         FireToCapture(zentrix::SwigScriptObject{nullptr, nullptr, false});
       },
       {Nil()}},
      {"no arguments", [&] { FireToCapture(); }, {}},
  };
  for (const auto& c : cases) {
    // got is cleared so that each case reads only its own firing.
    Run("got = nil");
    c.fire();
    const std::vector<Expected> got = Got();
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, c.expected[i].type) << c.what << ", argument " << i;
      EXPECT_EQ(got[i].number, c.expected[i].number) << c.what << ", argument " << i;
      EXPECT_EQ(got[i].text, c.expected[i].text) << c.what << ", argument " << i;
    }
  }
}

// Distinct type pointers that are compared by identity with what arrives; nothing here
// dereferences them.
swig_type_info* const kPageType = reinterpret_cast<swig_type_info*>(0x1000);
swig_type_info* const kWheelType = reinterpret_cast<swig_type_info*>(0x2000);

// A script-visible native object; it claims ownership to show that an event
// argument is never handed to the script to own.
class Page : public zentrix::IGetScriptObject {
 public:
  zentrix::SwigScriptObject GetScriptObject() override { return {kPageType, this, true}; }
};

// A record passed by value, as the navigator's wheel event is.
struct Wheel : zentrix::IGetScriptObject {
  explicit Wheel(int s) : steps(s) {}
  int steps;
  zentrix::SwigScriptObject GetScriptObject() override { return {kWheelType, this, false}; }
};

TEST_F(LuaArgumentTest, NativeObjectsArriveAsScriptObjectsNotOwned) {
  Page page;
  // The null Page* arrives as nil; the other arrives with own 0 even though GetScriptObject
  // claimed ownership.
  FireToCapture<Page*, Page*>(&page, nullptr);
  const nuvex::SwigObject* object = GotObject(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->type, kPageType);
  EXPECT_EQ(object->pointer, &page);
  EXPECT_EQ(object->own, 0);
  EXPECT_EQ(PushGot(2), LUA_TNIL);
  lua_pop(L, 1);

  // Wheel is passed by value, so the pointer refers to the listener's copy and only its being
  // non-null is checked.
  FireToCapture(Wheel(3));
  object = GotObject(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->type, kWheelType);
  EXPECT_EQ(object->own, 0);
  EXPECT_NE(object->pointer, nullptr) << "the listener's copy, valid during the call";

  int native = 0;
  FireToCapture(zentrix::SwigScriptObject{kPageType, &native, true});
  object = GotObject(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->pointer, &native);
  EXPECT_EQ(object->own, 1) << "a script object record passes unchanged";
}

int g_handlerCalls = 0;
// An error handler that counts its calls and returns all of its stack values unchanged.
int CountingHandler(lua_State* L) {
  ++g_handlerCalls;
  return lua_gettop(L);
}

TEST_F(LuaEventTest, AFailingListenerDoesNotStopTheOthers) {
  IntEvent event;
  Expose(event);
  g_handlerCalls = 0;
  Context().errorHandler = CountingHandler;
  Run("connect(f); connect(function() error('broken') end); connect(g)");
  // A value pushed before firing must still be the only thing on the stack afterwards, which shows
  // the failed call left nothing behind.
  lua_pushstring(L, "kept");
  // The failing middle listener goes through the error handler once, and g still runs after it.
  event.Fire(2);
  EXPECT_EQ(TakeLog(), "f 2, g 2");
  EXPECT_EQ(g_handlerCalls, 1);
  ASSERT_EQ(lua_gettop(L), 1) << "nothing left behind by the failed call";
  EXPECT_STREQ(lua_tostring(L, 1), "kept");
}

TEST_F(LuaEventTest, ANativeExceptionFromAListenersBindingReachesTheFiringCode) {
  IntEvent event;
  Expose(event);
  lua_register(L, "throwing", ThrowBinding);
  Run("connect(f); connect(function() throwing() end); connect(g)");
  try {
    // The exception ends the firing, so g never runs; the event must still stop reporting that it
    // is firing.
    event.Fire(1);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "native failure");
  }
  EXPECT_EQ(TakeLog(), "f 1");
  EXPECT_FALSE(event.IsFiring());
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEventTest, ListenersOfAClosedStateDoNothing) {
  IntEvent event;
  Expose(event);
  Run("connect(f); connect(g, 'ctx')");
  // The clone is taken while the state is open. After Close, neither the event nor the clone calls
  // anything, and the listeners stay counted.
  std::unique_ptr<zentrix::detail::handler_base<void(int)>> clone(event.Clone());
  Close();
  event.Fire(1);
  clone->Invoke(2);
  EXPECT_EQ(event.GetCount(), 2u);
}

TEST_F(LuaEventTest, AListenerConnectedInACoroutineOutlivesIt) {
  IntEvent event;
  Expose(event);
  ExposeFire(event);
  // The listener is created inside a coroutine, which is then dropped and collected twice before
  // the firing.
  Run("co = coroutine.create(function() connect(function(n) log[#log + 1] = 'co ' .. n end) end)\n"
      "assert(coroutine.resume(co))\n"
      "co = nil\n"
      "collectgarbage(); collectgarbage()");
  event.Fire(3);
  EXPECT_EQ(TakeLog(), "co 3");
  // Firing from inside a wrapped coroutine still reaches the listener.
  Run("coroutine.wrap(function() fire(4) end)()");
  EXPECT_EQ(TakeLog(), "co 4") << "fired from inside a coroutine";
}

TEST_F(LuaEventTest, ScriptsConnectAndDisconnectDuringFiring) {
  struct Case {
    const char* script;
    const char* first;
    const char* second;
  };
  // A listener disconnected before its turn is skipped in the same firing, and one connected
  // during a firing runs in that firing. A nested fire runs the whole list (a 11, f 11) before the
  // outer firing resumes with f 1.
  const Case cases[] = {
      {"local function once(n) log[#log + 1] = 'once ' .. n; disconnect(once) end\n"
       "connect(once); connect(f)",
       "once 1, f 1",
       "f 2"},
      {"connect(function(n) log[#log + 1] = 'a ' .. n; disconnect(g) end); connect(g); connect(h)",
       "a 1, h 1",
       "a 2, h 2"},
      {"connect(function(n) log[#log + 1] = 'a ' .. n; connect(g) end); connect(f)", "a 1, f 1, g 1", "a 2, f 2, g 2"},
      {"local fired = false\n"
       "connect(function(n) log[#log + 1] = 'a ' .. n; if not fired then fired = true; fire(n + 10) end end)\n"
       "connect(f)",
       "a 1, a 11, f 11, f 1",
       "a 2, f 2"},
  };
  for (const auto& c : cases) {
    IntEvent event;
    Expose(event);
    ExposeFire(event);
    Run(c.script);
    event.Fire(1);
    EXPECT_EQ(TakeLog(), c.first) << c.script;
    event.Fire(2);
    EXPECT_EQ(TakeLog(), c.second) << c.script;
  }
}

TEST_F(LuaEventTest, AClonedEventCallsTheSameFunctionsWithTheSameContexts) {
  IntEvent event;
  Expose(event);
  Run("connect(f, 'one'); connect(g)");
  // The clone keeps its own function and context handles, so disconnecting from the original
  // leaves the clone calling both.
  std::unique_ptr<zentrix::detail::handler_base<void(int)>> clone(event.Clone());
  clone->Invoke(5);
  EXPECT_EQ(TakeLog(), "f one 5, g 5");
  Run("disconnect(f, 'one'); disconnect(g)");
  EXPECT_EQ(event.GetCount(), 0u);
  clone->Invoke(6);
  EXPECT_EQ(TakeLog(), "f one 6, g 6") << "the clone holds its own handles";
}

}  // namespace
