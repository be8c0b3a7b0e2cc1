#include "platform/nuvex/swig_object.h"

#include <new>

void SwigPushNewObject_nuvex(lua_State* L, void* object, swig_type_info* type, int own) {
  if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  void* block = lua_newuserdata(L, sizeof(nuvex::SwigObject));
  new (block) nuvex::SwigObject{type, own, object, nullptr, LUA_NOREF, nullptr, nullptr};
  lua_getfield(L, LUA_REGISTRYINDEX, nuvex::kSwigMetatableInstaller);
  if (lua_iscfunction(L, -1)) {
    lua_pushvalue(L, -2);
    lua_call(L, 1, 0);
  } else {
    lua_pop(L, 1);
  }
}
