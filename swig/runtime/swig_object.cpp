/*
 * Creates and reads the userdata that stand for native objects in Lua. SWIG_Lua_NewPointerObj
 * places a SwigObject in a userdata of exactly that size and gives it its class metatable, a
 * minimal owned metatable, or none. ToSwigObject recognizes such userdata by size alone. Collect
 * frees what the script owns and releases a pinned owner. SWIG_Lua_ConvertPtr turns a script value
 * back into a native pointer through the cast lists, then through late bases. PinOwner keeps the
 * call's first argument alive for as long as a dependent object lives.
 */
#include <new>

#include "swig/runtime/swig_internal.h"

namespace {

constexpr char kOwnedWithoutClass[] = "velora.swig.owned_without_class";

void PushClassMetatableOf(lua_State* L, swig_type_info* type) {
  if (type == nullptr || type->clientdata == nullptr) return;
  SWIG_Lua_get_class_metatable(L, type->clientdata);
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
}

// An owned object of a type without a script class has no members, but its
// collection still frees it and two objects of one native object compare equal.
void PushOwnedMetatable(lua_State* L) {
  // luaL_newmetatable returns nonzero only when it creates the table, so the handlers are set once
  // per state.
  if (luaL_newmetatable(L, kOwnedWithoutClass) != 0) {
    lua_pushcfunction(L, velora::swig::detail::Collect);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, velora::swig::detail::Equals);
    lua_setfield(L, -2, "__eq");
  }
  lua_setmetatable(L, -2);
}

}  // namespace

namespace velora::swig::detail {

nuvex::SwigObject* ToSwigObject(lua_State* L, int index) {
  // A userdata of any other size is not taken as a script object.
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(nuvex::SwigObject)) return nullptr;
  return static_cast<nuvex::SwigObject*>(lua_touserdata(L, index));
}

int Collect(lua_State* L) {
  nuvex::SwigObject* object = ToSwigObject(L, 1);
  if (object == nullptr) return 0;
  // The owner reference is released even for objects the script does not own, so a collected
  // dependent object unpins its owner.
  if (object->owner != nullptr) {
    luaL_unref(L, LUA_REGISTRYINDEX, object->ownerRef);
    object->owner = nullptr;
  }
  if (object->own == 0) return 0;
  // Ownership is cleared before anything is freed, so a repeated call frees nothing.
  object->own = 0;
  // A destroy callback takes precedence over the class destructor and receives its own context,
  // not the object pointer.
  if (object->destroy != nullptr) {
    object->destroy(object->destroyContext);
  } else if (object->type != nullptr && object->type->clientdata != nullptr &&
             object->type->clientdata->destructor != nullptr) {
    object->type->clientdata->destructor(object->pointer);
  }
  return 0;
}

int Equals(lua_State* L) {
  // Two wrappers of the same native pointer compare equal whatever their types. A foreign userdata
  // makes the answer false.
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TUSERDATA) return 0;
  nuvex::SwigObject* a = ToSwigObject(L, 1);
  nuvex::SwigObject* b = ToSwigObject(L, 2);
  lua_pushboolean(L, a != nullptr && b != nullptr && a->pointer == b->pointer);
  return 1;
}

int TypeName(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA) {
    // Non-userdata answer Lua's type name, such as "number".
    lua_pushstring(L, luaL_typename(L, 1));
    return 1;
  }
  // Binary data constants start with their type record too; their class metatable says they are ours.
  bool ours = ToSwigObject(L, 1) != nullptr;
  if (!ours && lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, ".type");
    // A foreign userdata counts as ours only if its metatable carries ".type" and it is at least
    // one pointer long.
    ours = lua_isstring(L, -1) && lua_objlen(L, 1) >= sizeof(swig_type_info*);
    lua_pop(L, 2);
  }
  const swig_type_info* type = ours ? *static_cast<swig_type_info**>(lua_touserdata(L, 1)) : nullptr;
  if (type != nullptr && type->str != nullptr) {
    lua_pushstring(L, type->str);
  } else {
    lua_pushstring(L, "userdata (unknown type)");
  }
  return 1;
}

// Looks for `from` in the target type's list of convertible types. A null converter leaves the
// pointer unchanged. With a list A, B, C and a match on C, the list becomes C, A, B.
bool Cast(swig_type_info* from, void* object, swig_type_info* type, void** pointer) {
  swig_cast_info* const head = type->cast;
  for (swig_cast_info* entry = head; entry != nullptr; entry = entry->next) {
    if (entry->type != from) continue;
    if (entry != head) {
      // Objects of one type tend to arrive in runs: the next search stops at once.
      entry->prev->next = entry->next;
      if (entry->next != nullptr) entry->next->prev = entry->prev;
      entry->next = head;
      entry->prev = nullptr;
      head->prev = entry;
      type->cast = entry;
    }
    *pointer = entry->converter != nullptr ? entry->converter(object) : object;
    return true;
  }
  return false;
}

int Disown(lua_State* L) {
  // Only ownership is cleared; Collect still releases a pinned owner.
  if (nuvex::SwigObject* object = ToSwigObject(L, 1)) object->own = 0;
  return 0;
}

}  // namespace velora::swig::detail

nuvex::SwigObject* SWIG_Lua_NewPointerObj(lua_State* L, void* pointer, swig_type_info* type, int own,
                                          void (*destroy)(void*), void* destroyContext) {
  // A null pointer becomes nil, and the null return makes PinOwner skip the pin.
  if (pointer == nullptr) {
    lua_pushnil(L);
    return nullptr;
  }
  void* block = lua_newuserdata(L, sizeof(nuvex::SwigObject));
  auto* object = new (block) nuvex::SwigObject{type, own, pointer, nullptr, LUA_NOREF, destroy, destroyContext};
  // An owned object whose type has no class gets a metatable only if it has a destroy callback.
  if (type != nullptr && type->clientdata == nullptr && own != 0 && destroy != nullptr) {
    PushOwnedMetatable(L);
  } else {
    PushClassMetatableOf(L, type);
  }
  return object;
}

void SWIG_Lua_PinOwner(lua_State* L, nuvex::SwigObject* object) {
  // The owner is always stack index 1. The check runs before the null test, so a nil result still
  // raises when argument 1 is not a userdata.
  if (!lua_isuserdata(L, 1)) {
    lua_pushfstring(L, "SWIG_Lua_NewDepPointerObj: invalid object at index %d", 1);
    lua_error(L);
  }
  if (object == nullptr) return;
  object->owner = lua_touserdata(L, 1);
  lua_pushvalue(L, 1);
  object->ownerRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

bool SWIG_Lua_HandOver(lua_State* L, int index) {
  nuvex::SwigObject* object = velora::swig::detail::ToSwigObject(L, index);
  // Hands ownership to the argument at index 1. The object is then kept alive by that argument
  // rather than freed by Lua. Refused for foreign values, unowned objects, objects with a destroy
  // callback and objects already pinned.
  if (object == nullptr || object->own == 0 || object->destroy != nullptr || object->owner != nullptr) return false;
  object->own = 0;
  SWIG_Lua_PinOwner(L, object);
  return true;
}

nuvex::SwigObject* SWIG_Lua_NewDepPointerObj(lua_State* L, void* pointer, swig_type_info* type) {
  nuvex::SwigObject* object = SWIG_Lua_NewPointerObj(L, pointer, type, 0);
  SWIG_Lua_PinOwner(L, object);
  return object;
}

int SWIG_Lua_ConvertPtr(lua_State* L, int index, void** pointer, swig_type_info* type) {
  // nil converts to a null pointer and succeeds. A value that is not a script object fails with
  // -1.
  if (lua_isnil(L, index)) {
    *pointer = nullptr;
    return 0;
  }
  nuvex::SwigObject* object = velora::swig::detail::ToSwigObject(L, index);
  if (object == nullptr) return -1;
  // With no target type, the stored pointer is returned without any type check.
  if (type == nullptr) {
    *pointer = object->pointer;
    return 0;
  }
  if (velora::swig::detail::Cast(object->type, object->pointer, type, pointer)) return 0;
  return velora::swig::detail::ConvertThroughLateBase(L, object->type, object->pointer, type, pointer) ? 0 : -1;
}
