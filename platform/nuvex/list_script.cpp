/*
 * Implements the script call that makes a list inside a clip's component.
 */
#include "platform/nuvex/list_script.h"

#include <memory>

#include "platform/nuvex/component.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/swig_object.h"

namespace nuvex {

int NewListFunction(lua_State* L) {
  Component* component = Component::FromClipTable(L, 1);
  if (component == nullptr) return luaL_argerror(L, 1, "a clip table");
  const lua_Integer rows = luaL_checkinteger(L, 2);
  // A zero or negative row count is refused as an argument error before anything is made.
  if (rows < 1) return luaL_argerror(L, 2, "at least one row");
  auto list = std::make_unique<ListControl>(static_cast<uint32_t>(rows));
  // The pointer is taken before the unique_ptr is moved, because afterwards the component owns the
  // list.
  ListControl* made = list.get();
  component->AdoptScriptAsset(std::move(list));
  SwigPushNewObject_nuvex(L, made, ListControl::s_pvSwigType, 0);
  return 1;
}

}  // namespace nuvex
