// The container of a movie file: named entries (the manifest and the scripts)
// followed by the integrity trailer. Layout in docs/movie-format.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex {

struct MovieEntry {
  std::string name;  // UTF-8, "/" between folders
  std::string data;

  bool operator==(const MovieEntry&) const = default;
};

// The bytes of a movie file holding `entries` in the order given, trailer included.
std::string EncodeMoviePackage(const std::vector<MovieEntry>& entries);

// The entries of a movie file; nullopt when the bytes are not one: wrong magic
// or version, an entry running past the end, a repeated name, anything but the
// trailer after the last entry, or a trailer whose digest does not match.
// The trailer's table half is the start-up test's business, not checked here.
std::optional<std::vector<MovieEntry>> DecodeMoviePackage(std::string_view bytes);

}  // namespace nuvex
