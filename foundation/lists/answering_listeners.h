// Script listeners that answer: the grouping function returns a number
// (its integer part is the result; a failing call counts 0) and the header
// override returns a boolean (a failing call answers false). Each listener
// sets the result in turn, so the last one wins. Declared here, before any
// generator connects a script to these events, so that their script
// listeners are these.
#pragma once

#include "foundation/events/lua_handler.h"
#include "foundation/lists/out_param.h"
#include "foundation/lua/lua_values.h"
#include "foundation/lua/script_object.h"

namespace zentrix::detail {

// A script listener whose call leaves one result on the stack for `Read`.
template <class Signature, class Self>
class answering_handler : public handler_base<Signature> {
 public:
  answering_handler(const LuaFunction& function, const LuaFunction& context) {
    if (!IsScriptListener(function)) return;
    function_ = function;
    context_ = context;
    calls_ = lua_getawesomedata(function.GetState());
  }

  handler_base<Signature>* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
  int Type() const override { return kLuaHandler; }
  bool Equals(const handler_base<Signature>& other) const override {
    const auto* same = dynamic_cast<const Self*>(&other);
    return same != nullptr && same->function_.GetRecord() == function_.GetRecord() &&
           same->context_.GetRecord() == context_.GetRecord();
  }

 protected:
  // Calls with the pushed arguments and hands the answer (nullptr-state:
  // none, the call failed or nothing was called) to `read`.
  template <class... Args, class Read>
  void CallAndRead(Read read, const Args&... args) {
    if (!function_.IsAlive() || calls_ == nullptr) {
      read(nullptr);
      return;
    }
    LuaCallContext& calls = *calls_;
    lua_State* L = calls.state;
    if (!lua_checkstack(L, static_cast<int>(sizeof...(Args)) + 3)) return read(nullptr);
    const int top = lua_gettop(L);
    Push(calls, function_);
    int count = static_cast<int>(sizeof...(Args));
    if (context_.IsAlive()) {
      Push(calls, context_);
      ++count;
    }
    (PushToLua(calls, const_cast<Args&>(args)), ...);
    read(Call(calls, count, 1) == 0 ? L : nullptr);
    lua_settop(L, top);
  }

 private:
  LuaFunction function_;
  LuaFunction context_;
  LuaCallContext* calls_ = nullptr;
};

using GroupSignature = void(SwigScriptObject, SwigScriptObject, out_param<int>);
using CanCreateSignature = void(out_param<bool>, out_param<bool>);

template <>
class lua_handler<GroupSignature> final : public answering_handler<GroupSignature, lua_handler<GroupSignature>> {
 public:
  using answering_handler::answering_handler;

  void Invoke(SwigScriptObject first, SwigScriptObject second, out_param<int> result) override {
    CallAndRead(
        [&](lua_State* L) { result.set(L != nullptr && lua_isnumber(L, -1) ? LuaToInt32(lua_tonumber(L, -1)) : 0); },
        first,
        second);
  }
};

template <>
class lua_handler<CanCreateSignature> final
    : public answering_handler<CanCreateSignature, lua_handler<CanCreateSignature>> {
 public:
  using answering_handler::answering_handler;

  // The script hears the handled flag only.
  void Invoke(out_param<bool> result, out_param<bool> handled) override {
    CallAndRead([&](lua_State* L) { result.set(L != nullptr && lua_toboolean(L, -1) != 0); }, handled);
  }
};

}  // namespace zentrix::detail
