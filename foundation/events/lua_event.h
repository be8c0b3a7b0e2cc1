// The script face of an event: what a script calls on an event that a
// service exposes. Every function and context arrives as a handle by value.
#pragma once

#include "foundation/lua/lua_function.h"

namespace zentrix::detail {

class ILuaEvent {
 public:
  virtual void Connect(LuaFunction function, LuaFunction context) = 0;
  virtual void Connect(LuaFunction function) = 0;
  virtual void Disconnect(LuaFunction function, LuaFunction context) = 0;
  virtual void Disconnect(LuaFunction function) = 0;

 protected:
  // Events are never deleted through their script face.
  ~ILuaEvent() = default;
};

}  // namespace zentrix::detail
