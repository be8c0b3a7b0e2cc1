// A script's listener: a Lua function and an optional context value, called
// through the call context of the function's state with the context value
// first and the event's arguments after it.
#pragma once

#include "foundation/events/event_handler.h"
#include "foundation/lua/lua_arguments.h"
#include "foundation/lua/lua_call.h"
#include "foundation/lua/lua_function.h"
#include "platform/lua/call_context.h"

namespace zentrix::detail {

// Only functions are listeners; any other value a script passes connects
// nothing (a table with __call would fail at every firing instead).
inline bool IsScriptListener(const LuaFunction& function) { return function.GetType() == LUA_TFUNCTION; }

template <class Signature>
class lua_handler;

template <class... Args>
class lua_handler<void(Args...)> final : public handler_base<void(Args...)> {
 public:
  using Base = handler_base<void(Args...)>;

  // An empty or absent context handle means no context. A function handle
  // that is not a function makes a listener that is never called.
  lua_handler(const LuaFunction& function, const LuaFunction& context) {
    if (!IsScriptListener(function)) return;
    function_ = function;
    context_ = context;
    // Looked up once: the context lives as long as the state, and the
    // function handle stops being alive before the state closes.
    calls_ = lua_getawesomedata(function.GetState());
  }

  void Invoke(Args... args) override {
    if (!function_.IsAlive() || calls_ == nullptr) return;
    LuaCallContext& calls = *calls_;
    if (!lua_checkstack(calls.state, static_cast<int>(sizeof...(Args)) + 2)) return;
    Push(calls, function_);
    int count = static_cast<int>(sizeof...(Args));
    if (context_.IsAlive()) {
      Push(calls, context_);
      ++count;
    }
    (PushToLua(calls, args), ...);
    // A failing script does not stop the firing: its error went to the
    // context's message handler and after-call hook, or was dropped.
    Call(calls, count, 0);
  }

  Base* Clone() const override { return new lua_handler(*this); }
  int Type() const override { return kLuaHandler; }

  // Records stand for raw-equal values, so comparing them compares the
  // values; two absent contexts are equal.
  bool Equals(const Base& other) const override {
    const auto* same = dynamic_cast<const lua_handler*>(&other);
    return same != nullptr && same->function_.GetRecord() == function_.GetRecord() &&
           same->context_.GetRecord() == context_.GetRecord();
  }

  const LuaFunction& GetFunction() const { return function_; }
  const LuaFunction& GetContext() const { return context_; }

 private:
  LuaFunction function_;
  LuaFunction context_;
  LuaCallContext* calls_ = nullptr;
};

}  // namespace zentrix::detail
