// The script object that the engine and every binding module make for a
// native object handed to a script: one layout, shared by both sides. The
// type record itself belongs to the binding runtime; the engine only carries
// a pointer to it.
#pragma once

#include <cstdint>

#include "lua.hpp"

struct swig_type_info;

namespace nuvex {

// Field order is fixed; the phone's 28 bytes are 56 here, with 64-bit pointers.
struct SwigObject {
  swig_type_info* type;
  int32_t own;  // non-zero: collecting the userdata destroys the object
  void* pointer;
  void* owner;             // the owning script object's userdata, for dependent objects
  int32_t ownerRef;        // registry reference to the owner, while owner is set
  void (*destroy)(void*);  // gives the object up instead of the class destructor
  void* destroyContext;
};

// Registry key of the C function, installed by the binding runtime, that gives
// a new script object its class metatable: called with the userdata on top of
// the stack, it leaves the stack as it found it.
inline constexpr char kSwigMetatableInstaller[] = "nuvex_swig_metatable_installer";

}  // namespace nuvex

// Pushes a new script object {type, own, pointer, no owner, no destroy
// function} for a native object, with its class metatable when the binding
// runtime has installed its installer; nil for a null pointer.
void SwigPushNewObject_nuvex(lua_State* L, void* object, swig_type_info* type, int own);
