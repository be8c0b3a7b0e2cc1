#include "platform/nuvex/script_errors.h"

#include <string>

#include "platform/ce/text.h"
#include "platform/nuvex/debug.h"

namespace nuvex {
namespace {

// Deep recursion would otherwise make one trace of thousands of lines.
constexpr int kMaxTracebackLevels = 20;

std::string ErrorText(lua_State* L, int index) {
  size_t size = 0;
  // Strings and numbers; lua_tolstring turns a number into a string in place,
  // which the callers are about to replace or pop anyway.
  if (const char* text = lua_tolstring(L, index, &size)) return std::string(text, size);
  return std::string("(error object is a ") + lua_typename(L, lua_type(L, index)) + " value)";
}

std::string Traceback(lua_State* L) {
  std::string text = "stack traceback:";
  lua_Debug frame;
  for (int level = 1; lua_getstack(L, level, &frame) != 0; ++level) {
    if (level > kMaxTracebackLevels) {
      text += "\n\t...";
      break;
    }
    lua_getinfo(L, "Snl", &frame);
    text += "\n\t";
    text += frame.short_src;
    if (frame.currentline > 0) text += ":" + std::to_string(frame.currentline);
    text += ": in ";
    if (*frame.namewhat != '\0') {
      text += std::string("function '") + frame.name + "'";
    } else if (*frame.what == 'm') {
      text += "main chunk";
    } else if (*frame.what == 'C') {
      text += "?";
    } else {
      text += std::string("function <") + frame.short_src + ":" + std::to_string(frame.linedefined) + ">";
    }
  }
  return text;
}

}  // namespace

int ScriptErrorHandler(lua_State* L) {
  const std::string text = ErrorText(L, 1) + "\n" + Traceback(L);
  Debug::Trace(ce::Utf8ToUtf16(text));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

void LuaError(lua_State* L) {
  if (lua_gettop(L) == 0) {
    Debug::Trace(u"(no error value)");
    return;
  }
  Debug::Trace(ce::Utf8ToUtf16(ErrorText(L, -1)));
  lua_pop(L, 1);
}

}  // namespace nuvex
