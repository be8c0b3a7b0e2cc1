/*
 * Reads a device file and compiles it into a Lua function, loading text only or any chunk form as
 * asked.
 */
#include "platform/nuvex/lua_load_file.h"

#include <string>

#include "platform/ce/text.h"
#include "platform/nuvex/device_file.h"
#include "platform/nuvex/text_chunks.h"

namespace nuvex {

bool LuaLoadFile(lua_State* L, const char16_t* cePath, ChunkForms forms) {
  // A null path is read as an empty one.
  const std::u16string_view path = cePath == nullptr ? std::u16string_view() : std::u16string_view(cePath);
  const std::string name = ce::Utf16ToUtf8(path);
  const auto source = ReadDeviceFile(path);
  if (!source) {
    const std::string message = "cannot open " + name;
    lua_pushlstring(L, message.data(), message.size());
    return false;
  }
  // The "@" prefix makes Lua name the chunk by its file name in error messages.
  const std::string chunkName = "@" + name;
  if (forms == ChunkForms::TextOnly) return LoadTextBuffer(L, *source, chunkName.c_str()) == 0;
  // luaL_loadbuffer takes text and precompiled chunks alike, and an answer of zero means the
  // function was pushed.
  return luaL_loadbuffer(L, source->data(), source->size(), chunkName.c_str()) == 0;
}

}  // namespace nuvex
