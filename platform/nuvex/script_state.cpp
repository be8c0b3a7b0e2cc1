#include "platform/nuvex/script_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/lua/call_context.h"
#include "platform/nuvex/list_script.h"
#include "platform/nuvex/scene_script.h"
#include "platform/nuvex/script_errors.h"
#include "platform/nuvex/script_libraries.h"
#include "platform/nuvex/text_script.h"

namespace nuvex {

ConnectionId ScriptStateEvent::Connect(Listener listener) {
  return event_.Connect([listener = std::move(listener), told = false](lua_State* L) mutable {
    if (told) return;
    told = true;
    listener(L);
  });
}

void ScriptStateEvent::Disconnect(ConnectionId id) { event_.Disconnect(id); }

void ScriptStateEvent::Announce(lua_State* L) { event_.Fire(L); }

std::shared_ptr<ScriptState> ScriptState::Create(std::shared_ptr<ScriptStateEvent> event) {
  lua_State* L = lua_extras::NewState();
  if (L == nullptr) return nullptr;
  std::shared_ptr<ScriptState> state(new ScriptState(L, std::move(event)));
  // Opening the libraries allocates; unprotected, a memory error would end
  // the process through the panic function.
  if (lua_cpcall(L, Prepare, state.get()) != 0) return nullptr;
  lua_getawesomedata(L)->errorHandler = ScriptErrorHandler;
  return state;
}

ScriptState::ScriptState(lua_State* L, std::shared_ptr<ScriptStateEvent> event) : L_(L), event_(std::move(event)) {}

ScriptState::~ScriptState() { lua_close(L_); }

int ScriptState::Prepare(lua_State* L) {
  OpenScriptLibraries(L);
  lua_createtable(L, 0, 6);
  lua_pushvalue(L, 1);  // the ScriptState, as light userdata
  lua_pushcclosure(L, RequestFrames, 1);
  lua_setfield(L, -2, "RequestFrames");
  lua_pushcfunction(L, NewListFunction);
  lua_setfield(L, -2, "NewList");
  lua_pushcfunction(L, NewTextFunction);
  lua_setfield(L, -2, "NewText");
  lua_pushvalue(L, 1);
  lua_pushcclosure(L, GetMovieFunction, 1);
  lua_setfield(L, -2, "GetMovie");
  lua_pushcfunction(L, FindGroupFunction);
  lua_setfield(L, -2, "FindGroup");
  lua_pushcfunction(L, GetComponentFunction);
  lua_setfield(L, -2, "GetComponent");
  lua_setglobal(L, "nuvex");
  return 0;
}

// nuvex.RequestFrames(n): the movie wants at least n more frames.
int ScriptState::RequestFrames(lua_State* L) {
  auto* self = static_cast<ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
  const lua_Integer count = luaL_checkinteger(L, 1);
  self->requestedFrames_ = static_cast<int32_t>(std::clamp<lua_Integer>(count, self->requestedFrames_, INT32_MAX));
  return 0;
}

lua_State* ScriptState::GetLuaState() const { return L_; }

void ScriptState::Announce() { event_->Announce(L_); }

bool ScriptState::LoadChunk(std::string_view source, const std::string& chunkName) {
  if (luaL_loadbuffer(L_, source.data(), source.size(), chunkName.c_str()) == 0) return true;
  LuaError(L_);
  return false;
}

bool ScriptState::Call(int argumentCount, int resultCount) {
  Announce();
  const int functionIndex = lua_gettop(L_) - argumentCount;
  lua_pushcfunction(L_, ScriptErrorHandler);
  lua_insert(L_, functionIndex);
  const int status = lua_pcall(L_, argumentCount, resultCount, functionIndex);
  lua_remove(L_, functionIndex);
  if (status == 0) return true;
  // The handler has traced run-time errors; memory errors and errors in the
  // handler never reached it.
  if (status == LUA_ERRRUN) {
    lua_pop(L_, 1);
  } else {
    LuaError(L_);
  }
  LuaCallContext* context = lua_getawesomedata(L_);
  if (context != nullptr && context->pendingException) {
    std::rethrow_exception(std::exchange(context->pendingException, nullptr));
  }
  return false;
}

bool ScriptState::TakeRequestedFrame() {
  if (requestedFrames_ == 0) return false;
  --requestedFrames_;
  return true;
}

}  // namespace nuvex
