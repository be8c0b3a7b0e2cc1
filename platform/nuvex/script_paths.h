// How the scripts' file functions take a file name: the script names a path
// of the phone (UTF-8 in Lua) and the path mapper gives the host file.
#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "lua.hpp"

namespace nuvex {

// A path the mapper refuses (leaving the device root, a link out, a name with
// no host form) fails as a missing file does.
constexpr int kRefusedPathError = ENOENT;

// The host file of a script's device path; nullopt when the mapper refuses it.
std::optional<std::filesystem::path> MapScriptPath(std::string_view name);

// Lua's answer from a file operation: true; or nil, "<name>: <reason>" and
// the error number.
int PushFileResult(lua_State* L, bool succeeded, const char* name, int error);

}  // namespace nuvex
