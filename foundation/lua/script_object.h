// How native objects reach scripts: the record a native object gives of
// itself (its class's script type and its address), and the push that turns
// it into a script object through the engine.
#pragma once

#include "lua.hpp"

struct swig_type_info;

namespace zentrix {

struct SwigScriptObject {
  swig_type_info* type;  // the script type of the native class; null for none
  void* pointer;         // the whole native object
  bool own;              // the script object deletes the native object when collected
};

// A script object for the record, or nil when it has no script type.
void PushScriptObject(lua_State* L, const SwigScriptObject& object);

// Implemented by every native object that scripts may receive (as an event's
// argument, for one): answers its script type and its own address, never
// owned by the script. Objects are not deleted through this interface.
class IGetScriptObject {
 public:
  virtual SwigScriptObject GetScriptObject() = 0;

 protected:
  ~IGetScriptObject() = default;
};

}  // namespace zentrix
