#include "tools/velora-movie/pack.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "lua.hpp"
#include "platform/lua/call_context.h"
#include "platform/nuvex/movie_manifest.h"
#include "platform/nuvex/movie_package.h"

namespace velora::movie {
namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return content;
}

// A script with a syntax error would only show at run time on the phone;
// refusing it here keeps it out of every movie file.
std::optional<std::string> CompileError(const std::string& name, const std::string& source) {
  lua_State* L = lua_extras::NewState();
  if (L == nullptr) return "out of memory while checking " + name;
  std::optional<std::string> error;
  if (luaL_loadbuffer(L, source.data(), source.size(), ("@" + name).c_str()) != 0) error = lua_tostring(L, -1);
  lua_close(L);
  return error;
}

}  // namespace

std::optional<std::string> PackMovieDirectory(const std::filesystem::path& directory, std::string& error) {
  const auto manifestText = ReadFile(directory / nuvex::kMovieManifestName);
  if (!manifestText) {
    error = directory.string() + " has no readable " + nuvex::kMovieManifestName;
    return std::nullopt;
  }
  std::string manifestError;
  const auto manifest = nuvex::ParseMovieManifest(*manifestText, manifestError);
  if (!manifest) {
    error = std::string(nuvex::kMovieManifestName) + ": " + manifestError;
    return std::nullopt;
  }
  std::vector<nuvex::MovieEntry> entries{{nuvex::kMovieManifestName, *manifestText}};
  for (const auto& script : manifest->Scripts()) {
    auto source = ReadFile(directory / script);
    if (!source) {
      error = script + ": cannot read the file";
      return std::nullopt;
    }
    if (auto compileError = CompileError(script, *source)) {
      error = *compileError;
      return std::nullopt;
    }
    entries.push_back({script, std::move(*source)});
  }
  return nuvex::EncodeMoviePackage(entries);
}

}  // namespace velora::movie
