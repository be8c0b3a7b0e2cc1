// Whether a host path, once every symbolic link on it is followed, stays
// inside a folder: the check that keeps file access confined to a tree.
#pragma once

#include <filesystem>

namespace ce {

// True when `path` exists and its resolved form is `root` or lies below it.
// A dangling link counts as outside: creating a file through it would land
// wherever it points.
bool ResolvesInside(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace ce
