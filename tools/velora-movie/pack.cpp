#include "tools/velora-movie/pack.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "lua.hpp"
#include "platform/ce/files/resolves_inside.h"
#include "platform/lua/call_context.h"
#include "platform/nuvex/movie_manifest.h"
#include "platform/nuvex/movie_package.h"

namespace velora::movie {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return content;
}

// A movie is its folder: a symbolic link out of it would pack whatever it
// points to (another movie's script, a file of the host). One line naming the
// first such link on the way from the folder to `entry`; links that stay
// inside are read like any file.
std::optional<std::string> LinkLeavingFolder(const fs::path& folder, const std::string& entry) {
  fs::path step;
  for (const auto& part : fs::path(entry)) {
    step /= part;
    const fs::path host = folder / step;
    std::error_code ec;
    // Missing, or a dangling link: nothing is read, and the read says so.
    if (!fs::exists(host, ec)) break;
    if (fs::is_symlink(fs::symlink_status(host, ec)) && !ce::ResolvesInside(host, folder)) {
      return step.generic_string() + ": the link to " + fs::read_symlink(host, ec).string() +
             " leads outside the movie folder";
    }
  }
  return std::nullopt;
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

std::optional<std::string> PackMovieDirectory(const fs::path& directory, std::string& error) {
  if (auto link = LinkLeavingFolder(directory, nuvex::kMovieManifestName)) {
    error = *link;
    return std::nullopt;
  }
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
    if (auto link = LinkLeavingFolder(directory, script)) {
      error = *link;
      return std::nullopt;
    }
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
