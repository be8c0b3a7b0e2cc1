#include "platform/nuvex/script_paths.h"

#include <cstring>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"

namespace nuvex {

std::optional<std::filesystem::path> MapScriptPath(std::string_view name) {
  const auto cePath = ce::TryUtf8ToUtf16(name);
  if (!cePath) return std::nullopt;
  return ce::MapPath(*cePath);
}

int PushFileResult(lua_State* L, bool succeeded, const char* name, int error) {
  if (succeeded) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", name, std::strerror(error));
  lua_pushinteger(L, error);
  return 3;
}

}  // namespace nuvex
