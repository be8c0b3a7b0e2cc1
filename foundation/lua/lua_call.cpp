#include "foundation/lua/lua_call.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace zentrix {

namespace {

const char* TextOf(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

void Push(LuaCallContext& context, const SwigScriptObject& object) {
  if (context.state != nullptr) PushScriptObject(context.state, object);
}

int Call(LuaCallContext& context, int argumentCount, int resultCount) {
  VELORA_ASSERT(OnUiThread());
  lua_State* L = context.state;
  if (L == nullptr) return 0;
  // Whatever an earlier call left unclaimed is not this call's failure.
  if (context.pendingException) context.pendingException = nullptr;
  int handler = 0;
  if (context.errorHandler != nullptr) {
    handler = lua_gettop(L) - argumentCount;
    lua_pushcfunction(L, context.errorHandler);
    lua_insert(L, handler);
  }
  const int status = lua_pcall(L, argumentCount, resultCount, handler);
  if (handler != 0) lua_remove(L, handler);
  if (context.afterCall != nullptr) {
    context.afterCall(context.hookData);
  } else if (status != 0) {
    lua_pop(L, 1);
  }
  if (context.pendingException) std::rethrow_exception(std::exchange(context.pendingException, nullptr));
  return status;
}

void RaiseNativeException(lua_State* L, std::exception_ptr exception) {
  // The text lives in the exception object, which the context keeps. Parked
  // first: should pushing the text run out of memory, the native exception
  // still reaches the caller.
  const char* text = TextOf(exception);
  if (LuaCallContext* context = lua_getawesomedata(L)) context->pendingException = std::move(exception);
  lua_pushstring(L, text);
  lua_error(L);
  // lua_error does not return; the C++ Lua does not say so.
  std::terminate();
}

}  // namespace zentrix
