// Packing a movie source folder (manifest.json and the Lua files it names)
// into the bytes of a movie file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velora::movie {

// The packed movie: the manifest first, then each script the manifest names,
// once, in manifest order (docs/movie-format.md). nullopt with a one-line
// reason in `error` when the manifest is missing or invalid, a script cannot
// be read or does not compile, or a file is reached through a symbolic link
// that leads out of the folder.
std::optional<std::string> PackMovieDirectory(const std::filesystem::path& directory, std::string& error);

}  // namespace velora::movie
