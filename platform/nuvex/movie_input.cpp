/*
 * Routes key, mouse and swipe input to the Lua handlers of the movie's shown components. Each
 * Process method packs its arguments into a pusher and hands it, with a handler name, to Deliver.
 * Deliver offers the event to one component after another until a handler reports it handled.
 */
#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

bool Movie::Deliver(const char* handler, const std::function<int(lua_State*)>& pushArguments) {
  std::vector<Asset::Handle> shown;
  root_.Collect(shown, true);
  // Walks the collected list from its last entry back to its first and stops at the first clip
  // whose CallHandler returns true, so the remaining entries never see an event once it is taken.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    // A handler that ran before may have hidden, detached or destroyed it.
    const auto* component = dynamic_cast<const Component*>(**it);
    if (component == nullptr || component->GetMovie() != this || !component->IsVisible()) continue;
    const ComponentClip* clip = component->GetComponentClip();
    if (clip != nullptr && clip->CallHandler(handler, pushArguments)) return true;
  }
  return false;
}

bool Movie::ProcessKeyEvent(int type, int code, bool repeated) {
  return Deliver("OnKey", [type, code, repeated](lua_State* L) {
    lua_pushinteger(L, type);
    lua_pushinteger(L, code);
    lua_pushboolean(L, repeated);
    return 3;
  });
}

bool Movie::ProcessMouseEvent(uint32_t message, int x, int y) {
  return Deliver("OnMouse", [message, x, y](lua_State* L) {
    lua_pushinteger(L, message);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    return 3;
  });
}

bool Movie::ProcessSwipeCompleteEvent(int code, int x, int y) {
  return Deliver("OnSwipe", [code, x, y](lua_State* L) {
    lua_pushinteger(L, code);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    return 3;
  });
}

}  // namespace nuvex
